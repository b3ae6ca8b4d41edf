// The engine's entry points on Windows: the version of the device contract it implements, and
// the factory of devices that decode with Media Foundation and play through WASAPI, and of MIDI
// devices on the system's synthesizer. Tags are not read here: every device says nothing about
// its file (TrackTags all empty), and ReplayGain is not applied.

#include <algorithm>
#include <array>
#include <string_view>

#include "media/Device.h"
#include "media/engine/MediaFile.h"
#include "media/engine/StreamDevice.h"
#include "media/engine/windows/MfSource.h"
#include "media/engine/windows/MidiOutDevice.h"
#include "rtl/Ascii.h"
#include "rtl/FilePath.h"

namespace media {
namespace {

constexpr std::array<std::string_view, 3> kMidi = {"mid", "midi", "rmi"};

bool IsMidiFile(const std::string& path) {
    const std::string ext = rtl::ExtractFileExt(path);
    const std::string lower = ext.empty() ? ext : rtl::AsciiLowerCase(ext.substr(1));
    return std::find(kMidi.begin(), kMidi.end(), lower) != kMidi.end();
}

class EngineDeviceFactory final : public DeviceFactory {
public:
    std::unique_ptr<Device> open(const std::string& path, const OpenOptions& options, std::string& error) override {
        // The system's synthesizer sounds outside the mixer: a MIDI file neither follows nor is
        // followed by another track without a gap; it is opened when its turn comes.
        auto* after = dynamic_cast<StreamDevice*>(options.after);
        if (options.after && !after) {
            error = FileError(path, "it cannot follow a MIDI file without a gap");
            return nullptr;
        }
        if (IsMidiFile(path)) {
            if (options.after) {
                error = FileError(path, "a MIDI file cannot follow another track without a gap");
                return nullptr;
            }
            return MidiOutDevice::Open(path, options.endNotice, error);
        }
        // Whatever else the system has a decoder for.
        std::unique_ptr<Source> source = MfSource::Open(path, error);
        if (!source) return nullptr;
        AudioOutput::Place place;
        if (after) place.after = &after->output();
        place.endNotice = options.endNotice;
        return StreamDevice::Open(std::move(source), place, error);
    }
};

}  // namespace
}  // namespace media

extern "C" __declspec(dllexport) int quilby_audio_version() { return media::kDeviceContractVersion; }

extern "C" __declspec(dllexport) media::DeviceFactory* quilby_audio_factory() {
    static media::EngineDeviceFactory factory;
    return &factory;
}
