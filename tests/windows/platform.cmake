# The platform layer's tests on Windows: its controls driven by window messages.
quilby_windows_test(vcl_controls_test quilby_vcl)
target_include_directories(vcl_controls_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
