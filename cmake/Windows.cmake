# The Windows build, cross-built here with cmake/mingw-w64.cmake and tested under Wine.
# The program's own code is the same as on Linux; what differs is chosen here, file by file:
# the run-time library's system files (src/rtl/windows), the hand-over over a named mutex and a
# hidden window (src/handover/windows), the platform layer (cmake/WindowsPlatform.cmake) and the
# media engine (cmake/WindowsEngine.cmake).

# The wide ("W") forms of the Windows API by default; paths and texts are UTF-8 inside the
# program and converted at the boundary.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Run-time library pieces: what is the same on every system, and the Windows files.
file(GLOB RTL_SOURCES CONFIGURE_DEPENDS src/rtl/*.cpp src/rtl/windows/*.cpp)
add_library(quilby_rtl STATIC ${RTL_SOURCES})
target_include_directories(quilby_rtl PUBLIC src)

# The platform layer (quilby_vcl and what src/controls and src/app need on Windows) and the
# media engine (quilby_media, the engine DLL) come from files of their own; each defines its
# targets when its sources are there.
include(cmake/WindowsPlatform.cmake OPTIONAL)
include(cmake/WindowsEngine.cmake OPTIONAL)

# The single-instance hand-over the Windows way: the frame and the guard over a named mutex and
# a hidden window.
file(GLOB HANDOVER_SOURCES CONFIGURE_DEPENDS src/handover/Frame.cpp src/handover/windows/*.cpp)
add_library(quilby_handover STATIC ${HANDOVER_SOURCES})
target_include_directories(quilby_handover PUBLIC src)
target_link_libraries(quilby_handover PUBLIC quilby_rtl)

# The program itself needs the platform layer and the engine; until both are there, the build
# holds the libraries and their tests only.
if(TARGET quilby_vcl AND TARGET quilby_media)
  # The Windows desktop glue (src/app/windows) in place of the Linux one.
  file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/controls/*.cpp src/app/*.cpp src/app/windows/*.cpp src/playlist/*.cpp
       src/playback/*.cpp src/web/*.cpp)
  add_library(quilby_app STATIC ${APP_SOURCES})
  target_include_directories(quilby_app PUBLIC src)
  target_link_libraries(quilby_app PUBLIC quilby_vcl quilby_rtl quilby_media quilby_handover)
  add_executable(QuilbyMP3Player WIN32 src/QuilbyMP3Player.cpp)
  target_link_libraries(QuilbyMP3Player PRIVATE quilby_app)
  if(TARGET quilby_audio)
    add_dependencies(QuilbyMP3Player quilby_audio)
  endif()

  # The installer, QuilbyMP3Player-setup.exe (data/windows/QuilbyMP3Player.nsi), made by NSIS.
  find_program(QUILBY_MAKENSIS makensis)
  if(QUILBY_MAKENSIS)
    set(installer_files -DPROGRAM=$<TARGET_FILE:QuilbyMP3Player>)
    if(TARGET quilby_audio)
      list(APPEND installer_files -DENGINE=$<TARGET_FILE:quilby_audio> -DENGINE_NAME=$<TARGET_FILE_NAME:quilby_audio>)
    endif()
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/QuilbyMP3Player-setup.exe
      COMMAND ${QUILBY_MAKENSIS} -V2 ${installer_files} -DVERSION=${PROJECT_VERSION}
              -DOUTFILE=${CMAKE_BINARY_DIR}/QuilbyMP3Player-setup.exe ${PROJECT_SOURCE_DIR}/data/windows/QuilbyMP3Player.nsi
      DEPENDS QuilbyMP3Player ${PROJECT_SOURCE_DIR}/data/windows/QuilbyMP3Player.nsi
      VERBATIM)
    add_custom_target(installer DEPENDS ${CMAKE_BINARY_DIR}/QuilbyMP3Player-setup.exe)
    if(TARGET quilby_audio)
      add_dependencies(installer quilby_audio)
    endif()
  endif()
endif()

if(QUILBY_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
