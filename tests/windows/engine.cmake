# The engine's tests on Windows. The sound test plays through the engine module as the player
# does and records what is heard from a PulseAudio server that it starts itself on the socket
# that PULSE_SERVER names here (Wine's audio driver takes the server from the environment Wine
# starts in); it measures sound in real time, so it runs alone.
if(NOT TARGET quilby_audio)
  return()
endif()

add_library(quilby_windows_sound_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/CountedSound.cpp
                                                ${CMAKE_CURRENT_SOURCE_DIR}/support/WineSoundServer.cpp)
target_include_directories(quilby_windows_sound_support PUBLIC ${PROJECT_SOURCE_DIR}/tests
                                                               ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quilby_windows_sound_support PUBLIC GTest::gtest)

quilby_windows_test(engine_sound_test quilby_media quilby_windows_sound_support quilby_windows_test_support winmm)
add_dependencies(engine_sound_test quilby_audio)
target_compile_definitions(engine_sound_test PRIVATE QUILBY_WINDOWS_TEST_DATA="Z:${CMAKE_CURRENT_SOURCE_DIR}/data")
set_property(TEST engine_sound_test APPEND PROPERTY ENVIRONMENT "PULSE_SERVER=unix:${CMAKE_BINARY_DIR}/engine-sound/native")
set_tests_properties(engine_sound_test PROPERTIES RUN_SERIAL ON)

quilby_windows_test(engine_converter_test quilby_engine)
