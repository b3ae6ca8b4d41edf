# The platform layer over the Windows API: its interface (src/vcl) with the Windows files
# (src/vcl/win) in place of the Qt ones.
file(GLOB VCL_SOURCES CONFIGURE_DEPENDS src/vcl/*.cpp src/vcl/win/*.cpp)
add_library(quilby_vcl STATIC ${VCL_SOURCES})
target_include_directories(quilby_vcl PUBLIC src)
target_link_libraries(quilby_vcl PUBLIC quilby_rtl comctl32 comdlg32 shell32 ole32 user32 gdi32)
