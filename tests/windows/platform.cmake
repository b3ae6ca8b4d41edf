# The platform layer's tests on Windows: its controls driven by window messages.
quilby_windows_test(vcl_controls_test quilby_vcl)
target_include_directories(vcl_controls_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The program's main window under Wine, seen and used as a user does (needs the session's X
# display, xdotool and ImageMagick); the screenshot is left in the build folder.
if(TARGET QuilbyMP3Player)
  add_test(NAME main_window_e2e COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/main_window_e2e.sh $<TARGET_FILE:QuilbyMP3Player>
                                        ${CMAKE_BINARY_DIR}/main_window.png)
  set_tests_properties(main_window_e2e PROPERTIES ENVIRONMENT "${QUILBY_WINE_ENVIRONMENT}" TIMEOUT 120 RUN_SERIAL ON)
  # What is heard through the window: a WAV and an MP3 played from a playlist made by the
  # command line and a second start, recorded from the session's sound server (PULSE_SERVER)
  # while the title is read, then stopped. Measures sound in real time, so it runs alone.
  add_test(NAME main_window_sound_e2e COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/main_window_sound_e2e.py
                                              $<TARGET_FILE:QuilbyMP3Player> ${CMAKE_CURRENT_SOURCE_DIR}/data/tone440.mp3)
  set_tests_properties(main_window_sound_e2e PROPERTIES ENVIRONMENT "${QUILBY_WINE_ENVIRONMENT}" TIMEOUT 120
                                                        RUN_SERIAL ON)
endif()

# The main window's commands through the Windows layer: the tests of the playlist and the
# playback commands that use the window only through the platform layer's interface, built from
# the same sources as on Linux, with the media device driven by the test.
if(TARGET quilby_app)
  set(FORM_SUPPORT FormFixture PlaybackFixture FakeMedia TempDir TestMain)
  list(TRANSFORM FORM_SUPPORT REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/tests/support/\\1.cpp")
  add_library(quilby_windows_form_support STATIC ${FORM_SUPPORT})
  target_include_directories(quilby_windows_form_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(quilby_windows_form_support PUBLIC quilby_app GTest::gtest)
  # On Linux a backslash is part of a file's name; on Windows it separates folders, and the title
  # names the file after it, as the run-time library's own tests show.
  set(playback_controller_test_ARGS
      "--gtest_filter=-Table/PlayStarts.TheEntryFromTheCursor/only_the_text_after_the_last_slash")
  foreach(name playlist_edit_test playlist_cursor_test playlist_add_music_test playback_controller_test
               playback_monitor_test)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/${name}.cpp)
    target_link_libraries(${name} PRIVATE quilby_windows_form_support)
    add_test(NAME ${name} COMMAND ${name} ${${name}_ARGS})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QUILBY_WINE_ENVIRONMENT}" TIMEOUT 300)
  endforeach()

  # The main window through the interface of screen readers, asked in the program's own process.
  quilby_windows_test(screen_reader_msaa_test quilby_windows_form_support GTest::gtest)
endif()

# The real program through the interface of screen readers, from a process of its own.
if(TARGET QuilbyMP3Player)
  quilby_windows_test(screen_reader_msaa_client_test quilby_windows_test_support oleacc oleaut32)
  target_include_directories(screen_reader_msaa_client_test PRIVATE ${PROJECT_SOURCE_DIR}/src)
  add_dependencies(screen_reader_msaa_client_test QuilbyMP3Player)
  set_tests_properties(screen_reader_msaa_client_test PROPERTIES RUN_SERIAL ON)
endif()
