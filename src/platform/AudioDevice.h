#pragma once
// The common face of every audio output: a real sound card (RtAudio), the null
// device that keeps real-time pace without sound, and whatever tests plug in.
// A device pulls interleaved float frames from one callback on its own thread.
//
// Thread rules: start(), stop() and the queries on the UI thread;
// AudioCallback::renderAudio() on the device's thread, which must not lock,
// allocate, free or do I/O.

#include <string>

namespace zunda::platform {

class AudioCallback {
public:
    virtual ~AudioCallback() = default;
    // Fills `frames` frames of `channels` interleaved channels.
    virtual void renderAudio(float* interleaved, int frames, int channels) noexcept = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts pulling from `callback`; false (and erro()) when it cannot.
    virtual bool start(AudioCallback& callback) = 0;
    // Stops; once it returns the callback is no longer called.
    virtual void stop() = 0;
    virtual int channels() const = 0;
    virtual double sampleRate() const = 0;
    virtual int bufferFrames() const = 0;
    virtual std::string name() const = 0;
    virtual std::string erro() const = 0;
};

// Receives a copy of the master as it is rendered (a recorder).
class AudioTap {
public:
    virtual ~AudioTap() = default;
    // Device thread: `frames` frames of the left and right channels.
    virtual void captureAudio(const float* left, const float* right, int frames) noexcept = 0;
};

}  // namespace zunda::platform
