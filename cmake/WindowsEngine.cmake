# The media front and the audio engine on Windows. The player, the loader, the mixer, the shared
# output and the stream devices are the same files as on Linux; what the system provides there
# (libsndfile, FluidSynth, libpulse and SDL) is here Media Foundation's source reader, the
# system's MIDI synthesizer, a WASAPI stream and a resampler of the engine's own, in
# src/media/windows and src/media/engine/windows. Tags and ReplayGain are not read on Windows.

# What both the player and the engine module hold: the end notice and the system's error texts.
set(QUILBY_MEDIA_SYSTEM src/media/windows/EndNotice.cpp src/media/windows/SystemMessage.cpp)

add_library(quilby_media STATIC src/media/MediaPlayer.cpp src/media/EngineLoader.cpp
                                src/media/windows/ModuleLoader.cpp ${QUILBY_MEDIA_SYSTEM})
target_include_directories(quilby_media PUBLIC src)
target_link_libraries(quilby_media PUBLIC quilby_rtl)
# The engine module lies beside the program.
target_compile_definitions(quilby_media PRIVATE QUILBY_ENGINE_LIBDIR=".")

set(QUILBY_ENGINE_SHARED AudioOutput Mixer SharedOutput OutputRegistry StreamDevice MediaFileRead MidiFile
                         MidiSequencer RiffMidi)
list(TRANSFORM QUILBY_ENGINE_SHARED PREPEND src/media/engine/)
list(TRANSFORM QUILBY_ENGINE_SHARED APPEND .cpp)
file(GLOB QUILBY_ENGINE_WINDOWS CONFIGURE_DEPENDS src/media/engine/windows/*.cpp)
add_library(quilby_engine OBJECT ${QUILBY_ENGINE_SHARED} ${QUILBY_ENGINE_WINDOWS} ${QUILBY_MEDIA_SYSTEM})
target_include_directories(quilby_engine PUBLIC src)
target_link_libraries(quilby_engine PUBLIC quilby_rtl ole32 mfplat mfreadwrite mfuuid propsys winmm uuid)

# The engine module, loaded with LoadLibraryW at the first open: quilby_audio.dll beside the program.
add_library(quilby_audio MODULE)
set_target_properties(quilby_audio PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(quilby_audio PRIVATE quilby_engine)
