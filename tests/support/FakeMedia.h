#pragma once
// A media device that the test drives in place of the engine: it never plays by
// itself; the test sets its position, length and mode, makes chosen files fail
// to open with a given text, and reads the calls made to it. Installed with
// `player->SetDeviceFactory(&fake)`.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/MediaPlayer.h"

class FakeMedia;

class FakeDevice : public media::Device {
public:
    FakeDevice(FakeMedia& owner, std::string path, int length, int endNotice);
    ~FakeDevice() override;

    void play() override;
    void pause() override;
    bool resume() override;
    void stop() override;
    media::TMPModes mode() const override { return mode_; }
    int lengthMs() const override { return length_; }
    int positionMs() const override { return position_; }
    void rewind() override;
    std::string failure() const override { return failure_; }

    const std::string& path() const { return path_; }
    void SetPosition(int ms) { position_ = ms; }
    void SetMode(media::TMPModes mode) { mode_ = mode; }
    // Played out: at its end position and stopped, as a device stays at the end of its track,
    // with the player told so through its end notice.
    void End();
    // Its sound went away for good mid-track: stopped short of its end, with the reason, and the
    // player told through its end notice.
    void Lose(const std::string& reason);

private:
    FakeMedia& owner_;
    std::string path_;
    int length_;
    int position_ = 0;
    int endNotice_;
    std::string failure_;
    media::TMPModes mode_ = media::TMPModes::mpStopped;
};

class FakeMedia : public media::DeviceFactory {
public:
    std::unique_ptr<media::Device> open(const std::string& path, const media::OpenOptions& options,
                                        std::string& error) override;

    // Opening `path` fails with `text` as the device's error.
    void Fail(const std::string& path, const std::string& text) { failures_[path] = text; }
    // Devices opened on `path` from now on have this length (otherwise `length`).
    void SetLength(const std::string& path, int ms) { lengths_[path] = ms; }
    int length = 60000;

    // The open device, or nullptr; and the device chained after it, or nullptr. Closing the
    // open device hands its place to the chained one, as the engine does.
    FakeDevice* device = nullptr;
    FakeDevice* next = nullptr;
    // Every call, in order: "open <path>", "open next <path>" (chained after the open device),
    // "play", "pause", "resume", "stop", "rewind", "close".
    std::vector<std::string> calls;
    // The paths opened successfully, in order.
    std::vector<std::string> opened;

private:
    std::map<std::string, std::string> failures_;
    std::map<std::string, int> lengths_;
};
