#include "media/engine/Synthesizers.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace media {

namespace {

constexpr const char* kSystemSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
// The synthesizer's level, where FluidSynth's own is 0.2: a dense General MIDI arrangement
// through the system's sound font then sounds at about -13 LUFS with its true peak under
// -1 dBTP, as loud as mastered music (-14 to -8 LUFS), where it sounded at -17 LUFS; sparser
// ones stay quieter (bench/midi_bench).
constexpr double kGain = 0.3;

std::mutex idleLock;
std::vector<std::unique_ptr<Synthesizer>> idle;  // loaded and silent, waiting for a file

// FluidSynth would print its messages on the terminal; failures reach the user as error texts.
void QuietFluidSynth() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    });
}

std::unique_ptr<Synthesizer> LoadSynthesizer(const std::string& soundFont, std::string& error) {
    QuietFluidSynth();
    auto made = std::make_unique<Synthesizer>();
    made->soundFont = soundFont;
    made->settings = new_fluid_settings();
    if (made->settings) {
        fluid_settings_setnum(made->settings, "synth.sample-rate", kSynthesizerRate);
        fluid_settings_setnum(made->settings, "synth.gain", kGain);
        made->synth = new_fluid_synth(made->settings);
    }
    if (!made->synth) {
        error = "the MIDI synthesizer cannot be started";
        return nullptr;
    }
    if (fluid_synth_sfload(made->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        error = "the sound font \"" + soundFont + "\" cannot be loaded";
        return nullptr;
    }
    return made;
}

}  // namespace

std::string SoundFontPath() {
    const char* chosen = std::getenv("QUILBY_SOUNDFONT");
    return chosen && *chosen ? chosen : kSystemSoundFont;
}

Synthesizer::~Synthesizer() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
}

void Synthesizer::reset() { fluid_synth_system_reset(synth); }

void Synthesizer::send(const MidiMessage& message) {
    const int channel = message.status & 0x0F;
    switch (message.status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, message.data1);
            break;
        case 0x90:  // velocity 0: note off
            fluid_synth_noteon(synth, channel, message.data1, message.data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, message.data1, message.data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, channel, message.data1, message.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, message.data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, message.data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth, channel, message.data1 | (message.data2 << 7));
            break;
        case 0xF0:
            fluid_synth_sysex(synth, message.sysex.data(), int(message.sysex.size()), nullptr, nullptr, nullptr, 0);
            break;
    }
}

bool Synthesizer::render(float* out, long frames) {
    return fluid_synth_write_float(synth, int(frames), out, 0, 2, out, 1, 2) == FLUID_OK;
}

std::unique_ptr<Synthesizer> TakeSynthesizer(std::string& error) {
    const std::string soundFont = SoundFontPath();
    {
        std::lock_guard<std::mutex> guard(idleLock);
        // Synthesizers with another sound font will not be asked for again.
        std::erase_if(idle, [&](const auto& s) { return s->soundFont != soundFont; });
        if (!idle.empty()) {
            std::unique_ptr<Synthesizer> taken = std::move(idle.back());
            idle.pop_back();
            return taken;
        }
    }
    return LoadSynthesizer(soundFont, error);
}

void GiveBackSynthesizer(std::unique_ptr<Synthesizer> synthesizer) {
    synthesizer->reset();
    std::lock_guard<std::mutex> guard(idleLock);
    idle.push_back(std::move(synthesizer));
}

}  // namespace media
