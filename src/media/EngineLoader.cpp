// Loads the audio engine module at the first open. It is looked for beside the
// program, in the folder above it (test and benchmark programs live one level
// down in the build tree) and in the installed library folder.

#include <string>
#include <vector>

#include "media/MediaPlayer.h"
#include "media/ModuleLoader.h"

namespace media {
namespace {

// Stands in for the engine when its module cannot be loaded: every open fails with the reason.
class MissingEngine final : public DeviceFactory {
public:
    explicit MissingEngine(std::string reason) : reason_(std::move(reason)) {}
    std::unique_ptr<Device> open(const std::string&, const OpenOptions&, std::string& error) override {
        error = reason_;
        return nullptr;
    }

private:
    std::string reason_;
};

DeviceFactory* LoadEngine() {
    const std::string folder = ProgramFolder();
    const std::string name = kEngineModuleName;
    const std::vector<std::string> candidates = {folder + "/" + name, folder + "/../" + name,
                                                 folder + "/../" QUILBY_ENGINE_LIBDIR "/" + name};
    std::string reason;
    for (const std::string& candidate : candidates) {
        std::string refused;
        void* module = LoadModule(candidate, refused);
        if (!module) {
            if (reason.empty()) reason = refused;
            continue;
        }
        using Version = int (*)();
        using Entry = DeviceFactory* (*)();
        const auto version = reinterpret_cast<Version>(ModuleEntry(module, "quilby_audio_version"));
        const auto entry = reinterpret_cast<Entry>(ModuleEntry(module, "quilby_audio_factory"));
        if (version && entry && version() == kDeviceContractVersion) return entry();
        // An engine of another build: its devices would not be the ones this player knows.
        reason = candidate + " is not this player's engine (version " + (version ? std::to_string(version()) : "none") +
                 ", needed " + std::to_string(kDeviceContractVersion) + ")";
        UnloadModule(module);
    }
    static MissingEngine missing("The audio engine cannot be loaded (" + reason + ")");
    return &missing;
}

}  // namespace

DeviceFactory& RealDeviceFactory() {
    static DeviceFactory* factory = LoadEngine();
    return *factory;
}

}  // namespace media
