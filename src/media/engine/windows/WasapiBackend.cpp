#include "media/engine/windows/WasapiBackend.h"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "media/engine/Mixer.h"
#include "media/windows/SystemMessage.h"

namespace media {

namespace {

using Clock = std::chrono::steady_clock;

constexpr REFERENCE_TIME kHundredNsPerSecond = 10000000;
// The stream's buffer, and how much of it is kept filled: far more than the audio engine, at its
// real-time priority, needs; little enough that a chained track that is cancelled is seldom
// written yet, since taking back what is written costs a reset of the stream (see restartFrom).
constexpr REFERENCE_TIME kBufferDuration = kHundredNsPerSecond / 2;
constexpr int kQueuedMillis = 200;
// While the mixer has nothing to play and nothing is coming, the running stream is kept this
// much silence ahead rather than left to run dry. Windows plays silence from a stream that has
// run dry; Wine's PulseAudio driver stops handing the sound server what it still holds, so that
// when the server had fallen behind (a machine that held it back, a server that had just
// started), the end of the last track was never heard. A track that starts waits behind at most
// this much silence.
constexpr int kIdleQueuedMillis = 30;
// How soon the thread asks the mixer again when it had less sound than the stream had room for
// and more is coming, should no period's event come first.
constexpr DWORD kRetryMillis = 10;
// How long an owner waits for the backend's thread to carry out its request.
constexpr auto kRequestBound = std::chrono::milliseconds(500);
constexpr std::size_t kPullFrames = 4096;

enum class SampleType { Float32, Int16, Int24, Int32 };

template <class Interface>
void Release(Interface*& object) {
    if (object) object->Release();
    object = nullptr;
}

std::string Failure(const char* what, HRESULT result) {
    return std::string(what) + " (" + SystemMessage(static_cast<unsigned long>(result)) + ")";
}

bool Gone(HRESULT result) {
    return result == AUDCLNT_E_DEVICE_INVALIDATED || result == AUDCLNT_E_SERVICE_NOT_RUNNING ||
           result == AUDCLNT_E_RESOURCES_INVALIDATED;
}

// What a sample of the mix format is; false when it is none that is written here.
bool SampleTypeOf(const WAVEFORMATEX& format, SampleType& type) {
    WORD tag = format.wFormatTag;
    WORD valid = format.wBitsPerSample;
    if (tag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22) {
        const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        // The sub-format GUIDs of the wave format tags differ from each other in their first part only.
        tag = WORD(extensible.SubFormat.Data1);
        valid = extensible.Samples.wValidBitsPerSample ? extensible.Samples.wValidBitsPerSample : valid;
    }
    if (tag == WAVE_FORMAT_IEEE_FLOAT && format.wBitsPerSample == 32) {
        type = SampleType::Float32;
    } else if (tag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16) {
        type = SampleType::Int16;
    } else if (tag == WAVE_FORMAT_PCM && format.wBitsPerSample == 24) {
        type = SampleType::Int24;
    } else if (tag == WAVE_FORMAT_PCM && format.wBitsPerSample == 32 && valid <= 32) {
        type = SampleType::Int32;
    } else {
        return false;
    }
    return true;
}

long long Limited(float sample, double full) {
    const double scaled = double(std::clamp(sample, -1.0f, 1.0f)) * full;
    return std::min((long long)(scaled < 0 ? scaled - 0.5 : scaled + 0.5), (long long)full);
}

// Where std::chrono's steady clock was when the performance counter read `qpc` (100 ns units).
Clock::time_point WhenCounterRead(UINT64 qpc) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const Clock::time_point at = Clock::now();
    const long double nowHundredNs = (long double)now.QuadPart * kHundredNsPerSecond / frequency.QuadPart;
    const auto age = std::chrono::microseconds((long long)((nowHundredNs - (long double)qpc) / 10));
    return at - std::max(age, std::chrono::microseconds(0));
}

}  // namespace

struct WasapiBackend::Stream {
    // Set up on the thread, read-only afterwards.
    int rate = 0;
    int channels = 0;
    int frameBytes = 0;
    SampleType type = SampleType::Float32;
    UINT32 bufferFrames = 0;
    UINT64 clockFrequency = 0;
    HANDLE periodEvent = nullptr;   // the audio engine's
    HANDLE requestEvent = nullptr;  // the owners'
    std::thread thread;

    // The thread's own.
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    IAudioClock* clock = nullptr;
    bool started = false;       // the owner has started the backend
    bool running = false;       // the stream is started
    std::uint64_t base = 0;     // the mixer's index of the stream's first frame since its last reset
    std::uint64_t written = 0;  // frames written to the stream since its last reset
    std::vector<float> pulled = std::vector<float>(kPullFrames * Mixer::kChannels);

    // Shared with the owners, under `lock`.
    std::mutex lock;
    std::condition_variable served;
    bool ready = false;  // set up, or failed to be: `error` says which
    std::string error;
    bool quit = false;
    Mixer* mixer = nullptr;
    bool held = false;
    bool startAsked = false;
    bool dropAsked = false;
    std::uint64_t keepBefore = UINT64_MAX;  // unwrite: what is written from this index on goes
    std::uint64_t asked = 0;                // requests made, and carried out
    std::uint64_t done = 0;
    std::atomic<bool> lost{false};

    ~Stream() {
        if (periodEvent) CloseHandle(periodEvent);
        if (requestEvent) CloseHandle(requestEvent);
    }

    void run(int wantedRate);
    bool setUp(int wantedRate, std::string& failure);
    void tearDown();
    void serve();
    void fill();
    void tell();
    void writeFrames(BYTE* to, const float* from, std::size_t frames) const;
    void restartFrom(std::uint64_t keepBefore);
    void gone();
    // An owner's request: `change` under the lock, then the thread carries it out; false when it
    // did not within the bound.
    template <class Change>
    bool ask(Change change);
};

bool WasapiBackend::Stream::setUp(int wantedRate, std::string& failure) {
    IMMDeviceEnumerator* devices = nullptr;
    IMMDevice* device = nullptr;
    WAVEFORMATEX* mix = nullptr;
    HRESULT result = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                      reinterpret_cast<void**>(&devices));
    if (FAILED(result)) {
        failure = Failure("No audio output is available", result);
        return false;
    }
    result = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    Release(devices);
    if (FAILED(result)) {
        failure = Failure("No audio output is available", result);
        return false;
    }
    result = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
    Release(device);
    if (SUCCEEDED(result)) result = client->GetMixFormat(&mix);
    if (FAILED(result)) {
        failure = Failure("The audio output cannot be opened", result);
        return false;
    }
    std::vector<BYTE> format(reinterpret_cast<BYTE*>(mix),
                             reinterpret_cast<BYTE*>(mix) + sizeof(WAVEFORMATEX) + mix->cbSize);
    CoTaskMemFree(mix);
    auto& wave = *reinterpret_cast<WAVEFORMATEX*>(format.data());
    if (!SampleTypeOf(wave, type)) {
        failure = "The audio output mixes in a sample format that this player cannot write";
        return false;
    }
    DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
    if (wantedRate != 0 && DWORD(wantedRate) != wave.nSamplesPerSec) {
        // A backend that replaces a lost one plays on at the mixer's rate: the audio engine converts.
        wave.nSamplesPerSec = DWORD(wantedRate);
        wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
        flags |= AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    }
    rate = int(wave.nSamplesPerSec);
    channels = wave.nChannels;
    frameBytes = wave.nBlockAlign;
    result = client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, kBufferDuration, 0, &wave, nullptr);
    if (SUCCEEDED(result)) result = client->GetBufferSize(&bufferFrames);
    if (SUCCEEDED(result)) result = client->SetEventHandle(periodEvent);
    if (SUCCEEDED(result)) result = client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render));
    if (SUCCEEDED(result)) result = client->GetService(__uuidof(IAudioClock), reinterpret_cast<void**>(&clock));
    if (SUCCEEDED(result)) result = clock->GetFrequency(&clockFrequency);
    if (FAILED(result) || clockFrequency == 0) {
        failure = Failure("The audio output cannot be opened", result);
        return false;
    }
    return true;
}

void WasapiBackend::Stream::tearDown() {
    if (client && running) client->Stop();
    Release(clock);
    Release(render);
    Release(client);
}

// The backend's thread: sets the stream up, then serves the owners' requests and the audio
// engine's periods until it is told to quit.
void WasapiBackend::Stream::run(int wantedRate) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    std::string failure;
    const bool ok = SUCCEEDED(com) && setUp(wantedRate, failure);
    if (FAILED(com)) failure = Failure("No audio output is available", com);
    {
        std::lock_guard<std::mutex> guard(lock);
        ready = true;
        error = failure;
        served.notify_all();
    }
    if (ok) {
        const HANDLE events[] = {requestEvent, periodEvent};
        DWORD wait = INFINITE;
        for (;;) {
            WaitForMultipleObjects(2, events, FALSE, wait);
            {
                std::lock_guard<std::mutex> guard(lock);
                if (quit) break;
            }
            serve();
            fill();
            // While the mixer is behind, it is asked again shortly; otherwise at the next period
            // or request.
            wait = lost.load() ? INFINITE : kRetryMillis;
        }
    } else {
        std::unique_lock<std::mutex> guard(lock);
        while (!quit) {
            guard.unlock();
            WaitForSingleObject(requestEvent, INFINITE);
            guard.lock();
        }
    }
    tearDown();
    if (SUCCEEDED(com)) CoUninitialize();
}

void WasapiBackend::Stream::gone() {
    if (lost.exchange(true)) return;
    if (mixer) mixer->standStill();
}

// Drops what the stream holds and writes again, from the frame heard now, what was written
// before `keepFrom`; what is pulled next follows it. The stream cannot take back part of what it
// holds: it is reset, which on Windows lets what the audio engine has already taken play on and
// is heard as at most an engine period's repetition. Under Wine, whose clock counts what it has
// handed to the sound server as heard, what the server still held is lost instead.
void WasapiBackend::Stream::restartFrom(std::uint64_t keepFrom) {
    if (running) client->Stop();
    const HRESULT result = client->Reset();
    if (Gone(result)) {
        gone();
        return;
    }
    const std::uint64_t heard = mixer->heard();
    mixer->rewindTo(std::max(keepFrom, heard));
    mixer->resendFrom(heard);
    base = mixer->written();
    written = 0;
    if (running && FAILED(client->Start())) gone();
}

// Carries out what the owners asked for since the last time.
void WasapiBackend::Stream::serve() {
    std::unique_lock<std::mutex> guard(lock);
    const std::uint64_t now = asked;
    const bool start = std::exchange(startAsked, false);
    const bool drop = std::exchange(dropAsked, false);
    const std::uint64_t keep = std::exchange(keepBefore, UINT64_MAX);
    const bool hold = held;
    guard.unlock();
    if (!lost.load() && mixer) {
        if (drop) {
            restartFrom(mixer->heard());
        } else if (keep != UINT64_MAX) {
            restartFrom(keep);
        }
        if (start && !started) {
            // The stream's first frame is the mixer's next one: one that replaces a lost stream
            // starts where the mixer's time line has got to, not at its beginning.
            base = mixer->written();
            written = 0;
        }
        started = started || start;
        const bool run = started && !hold;
        if (run != running && !lost.load()) {
            if (run) {
                // Started on what is queued already, so that the first period finds sound.
                running = true;
                fill();
                if (FAILED(client->Start())) gone();
            } else {
                running = false;
                if (FAILED(client->Stop())) gone();
            }
        }
    }
    guard.lock();
    done = now;
    served.notify_all();
}

void WasapiBackend::Stream::writeFrames(BYTE* to, const float* from, std::size_t frames) const {
    if (type == SampleType::Float32 && channels == Mixer::kChannels) {
        std::memcpy(to, from, frames * frameBytes);
        return;
    }
    const int bytes = frameBytes / channels;
    for (std::size_t i = 0; i < frames; ++i, from += Mixer::kChannels) {
        for (int c = 0; c < channels; ++c) {
            // Left and right on the first two channels; a single one hears both.
            const float sample = channels == 1 ? (from[0] + from[1]) / 2 : c < 2 ? from[c] : 0.0f;
            BYTE* out = to + (i * channels + c) * bytes;
            switch (type) {
                case SampleType::Float32:
                    std::memcpy(out, &sample, sizeof sample);
                    break;
                case SampleType::Int16: {
                    const auto value = std::int16_t(Limited(sample, 32767.0));
                    std::memcpy(out, &value, sizeof value);
                    break;
                }
                case SampleType::Int24: {
                    const auto value = std::int32_t(Limited(sample, 8388607.0));
                    out[0] = BYTE(value);
                    out[1] = BYTE(value >> 8);
                    out[2] = BYTE(value >> 16);
                    break;
                }
                case SampleType::Int32: {
                    const auto value = std::int32_t(Limited(sample, 2147483647.0));
                    std::memcpy(out, &value, sizeof value);
                    break;
                }
            }
        }
    }
}

// Tops the stream up with what the mixer has to give, and tells the mixer what is heard. Nothing
// is pulled before the start is carried out, which sets where the stream's frames begin.
void WasapiBackend::Stream::fill() {
    if (lost.load() || !started) return;
    UINT32 padding = 0;
    HRESULT result = client->GetCurrentPadding(&padding);
    if (FAILED(result)) {
        gone();
        return;
    }
    const UINT32 queued = std::min(bufferFrames, UINT32(rate * kQueuedMillis / 1000));
    std::size_t room = queued - std::min(padding, queued);
    // How far the stream is short of kIdleQueuedMillis.
    std::size_t idle = std::size_t(rate) * kIdleQueuedMillis / 1000;
    idle -= std::min<std::size_t>(idle, queued - room);
    while (room > 0) {
        const std::size_t asked = std::min(room, kPullFrames);
        Mixer::Pulled got = mixer->pull(pulled.data(), asked, false);
        const std::size_t least = std::min(idle, asked);
        if (got.frames < least && !got.wanting && running) {
            mixer->pull(pulled.data() + got.frames * Mixer::kChannels, least - got.frames, true);
            got.frames = least;
        }
        idle -= std::min(idle, got.frames);
        if (got.frames == 0) break;
        BYTE* data = nullptr;
        result = render->GetBuffer(UINT32(got.frames), &data);
        if (FAILED(result)) {
            gone();
            return;
        }
        writeFrames(data, pulled.data(), got.frames);
        render->ReleaseBuffer(UINT32(got.frames), 0);
        written += got.frames;
        room -= got.frames;
        if (got.frames < asked) break;
    }
    tell();
}

// Of what the stream was given since its last reset, the clock says how much has been heard;
// the frames after it follow at the rate, as far as they were written. Stopped, the sound stands
// where Stop left it.
void WasapiBackend::Stream::tell() {
    if (!running) return;
    UINT64 position = 0, counter = 0;
    const HRESULT result = clock->GetPosition(&position, &counter);
    if (FAILED(result)) {
        if (Gone(result)) gone();
        return;
    }
    const auto frames = std::uint64_t((long double)position * rate / clockFrequency);
    mixer->heardAt(base + std::min(frames, written), WhenCounterRead(counter), true, base + written);
}

template <class Change>
bool WasapiBackend::Stream::ask(Change change) {
    std::unique_lock<std::mutex> guard(lock);
    change();
    const std::uint64_t ticket = ++asked;
    SetEvent(requestEvent);
    return served.wait_for(guard, kRequestBound, [&] { return done >= ticket || lost.load(); });
}

std::unique_ptr<WasapiBackend> WasapiBackend::Open(int rate, std::chrono::milliseconds bound, std::string& error) {
    auto stream = std::make_shared<Stream>();
    stream->periodEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    stream->requestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!stream->periodEvent || !stream->requestEvent) {
        error = "No audio output is available (" + SystemMessage(GetLastError()) + ")";
        return nullptr;
    }
    try {
        // The thread holds the stream too: one that does not answer in time is left to end by itself.
        stream->thread = std::thread([stream, rate] { stream->run(rate); });
    } catch (const std::system_error& e) {
        error = std::string("No audio output is available (") + e.what() + ")";
        return nullptr;
    }
    std::unique_ptr<WasapiBackend> backend(new WasapiBackend(stream));
    std::unique_lock<std::mutex> guard(stream->lock);
    if (!stream->served.wait_for(guard, bound, [&] { return stream->ready; })) {
        error = "No audio output is available (the audio device does not answer)";
        stream->quit = true;
        SetEvent(stream->requestEvent);
        guard.unlock();
        stream->thread.detach();
        return nullptr;
    }
    if (!stream->error.empty()) {
        error = stream->error;
        return nullptr;  // the backend's destructor ends the thread
    }
    return backend;
}

WasapiBackend::WasapiBackend(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {}

WasapiBackend::~WasapiBackend() {
    {
        std::lock_guard<std::mutex> guard(stream_->lock);
        stream_->quit = true;
    }
    SetEvent(stream_->requestEvent);
    if (stream_->thread.joinable()) stream_->thread.join();
}

int WasapiBackend::rate() const { return stream_->rate; }

bool WasapiBackend::lost() const { return stream_->lost.load(); }

bool WasapiBackend::start(Mixer& mixer, bool held, std::string& error) {
    const bool answered = stream_->ask([&] {
        stream_->mixer = &mixer;
        stream_->held = held;
        stream_->startAsked = true;
    });
    if (stream_->lost.load()) {
        error = "The audio output went away";
        return false;
    }
    if (!answered) {
        error = "No audio output is available (the audio device does not answer)";
        return false;
    }
    return true;
}

void WasapiBackend::hold(bool held) {
    stream_->ask([&] { stream_->held = held; });
}

void WasapiBackend::dropQueued() {
    stream_->ask([&] { stream_->dropAsked = true; });
}

void WasapiBackend::unwrite(std::uint64_t frames) {
    stream_->ask([&] {
        const std::uint64_t written = stream_->mixer->written();
        stream_->keepBefore = written - std::min(frames, written);
    });
}

void WasapiBackend::wake() { SetEvent(stream_->requestEvent); }

}  // namespace media
