// The engine's entry points: the version of the device contract it implements, and the factory
// of devices that decode with libsndfile and FluidSynth, at the ReplayGain that the file's tags
// give, and play through the sound server or SDL2; each device carries the file's tags for the
// desktop. The engine is a module of its own, loaded at the first open, so that nothing of the
// audio stack (nor TagLib) is loaded at start.

#include "media/Device.h"
#include "media/engine/StreamDevice.h"
#include "media/engine/TaggedSource.h"

namespace media {
namespace {

class EngineDeviceFactory final : public DeviceFactory {
public:
    std::unique_ptr<Device> open(const std::string& path, const OpenOptions& options, std::string& error) override {
        TrackTags tags;
        std::unique_ptr<Source> source = OpenTaggedSource(path, tags, error);
        if (!source) return nullptr;
        AudioOutput::Place place;
        // Every device of this engine is a stream device.
        if (options.after) place.after = &static_cast<StreamDevice*>(options.after)->output();
        place.endNotice = options.endNotice;
        std::unique_ptr<StreamDevice> device = StreamDevice::Open(std::move(source), place, error);
        if (device) device->setTags(std::move(tags));
        return device;
    }
};

}  // namespace
}  // namespace media

extern "C" __attribute__((visibility("default"))) int quilby_audio_version() { return media::kDeviceContractVersion; }

extern "C" __attribute__((visibility("default"))) media::DeviceFactory* quilby_audio_factory() {
    static media::EngineDeviceFactory factory;
    return &factory;
}
