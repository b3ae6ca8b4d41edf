# The platform layer over the Windows API: its interface (src/vcl) with the Windows files
# (src/vcl/win) in place of the Qt ones.
file(GLOB VCL_SOURCES CONFIGURE_DEPENDS src/vcl/*.cpp src/vcl/win/*.cpp)
add_library(quilby_vcl STATIC ${VCL_SOURCES})
target_include_directories(quilby_vcl PUBLIC src)
target_link_libraries(quilby_vcl PUBLIC quilby_rtl comctl32 comdlg32 shell32 ole32 oleaut32 oleacc uuid user32 gdi32)

# The playlist at scale on Windows (bench/windows): a plain timing program, as Google Benchmark
# is not cross-built. It needs the program's own code, which is defined once the engine's is.
function(quilby_windows_benchmarks)
  if(QUILBY_BENCH AND TARGET quilby_app)
    add_executable(playlist_scale bench/windows/playlist_scale.cpp)
    target_link_libraries(playlist_scale PRIVATE quilby_app)
  endif()
endfunction()
cmake_language(DEFER CALL quilby_windows_benchmarks)
