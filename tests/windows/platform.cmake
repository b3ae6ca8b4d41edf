# The platform layer's tests on Windows: its controls driven by window messages.
quilby_windows_test(vcl_controls_test quilby_vcl)
target_include_directories(vcl_controls_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The program's main window under Wine, seen and used as a user does (needs the session's X
# display, xdotool and ImageMagick); the screenshot is left in the build folder.
if(TARGET QuilbyMP3Player)
  add_test(NAME main_window_e2e COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/main_window_e2e.sh $<TARGET_FILE:QuilbyMP3Player>
                                        ${CMAKE_BINARY_DIR}/main_window.png)
  set_tests_properties(main_window_e2e PROPERTIES ENVIRONMENT "${QUILBY_WINE_ENVIRONMENT}" TIMEOUT 120 RUN_SERIAL ON)
endif()
