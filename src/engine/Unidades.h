#pragma once
// All DSP units, for code that builds a sound path (decks, mixer, effects).
//
// How a path is built here, instead of a runtime node graph:
// - A path is a class that owns its units as members and implements
//   FonteDeSom (or is called by one). Its render() calls each unit's
//   process() in the graph's order, passing BlocoDeAudio buffers it owns: the
//   topology is the order of those calls and which block goes where.
// - Units are built on the UI thread with the AudioContext; a unit's Params are
//   public members named as in the graph it models (gain, frequency, Q,
//   detune, delayTime, threshold...). The UI thread schedules them with the
//   automation calls against ctx.currentTime(); the change reaches the audio
//   thread through the context's queue and happens at its sample. Other
//   changes (a filter type, a curve, a buffer, start/stop) travel the same way.
// - Audio-rate modulation: render the modulator into a block first, then
//   `param.connect(&block)` once; the block is added to the parameter each
//   quantum (an LFO into a delay time, a square wave into a gain).
// - "Rewiring" is choosing, on the audio thread, which calls run: keep a plain
//   state field, changed by a Comando posted through the context.
// - A feedback loop is closed inside the effect sample by sample (see
//   DelayLine::begin/read/write/end and Biquad::prepare/tick), never with a
//   one-quantum delay.
// - Blocks carry `silent`; units skip their work on silence once their tail
//   has ended, so an idle effect costs next to nothing. Write sound into a
//   block with `silent = false`, or clear() it.
// - On the audio thread: no allocation, lock, free, log or I/O. Anything heavy
//   is built on the UI thread and handed over (Repasse).

#include "engine/AnalyserNode.h"
#include "engine/AudioBuffer.h"
#include "engine/AudioContext.h"
#include "engine/Biquad.h"
#include "engine/BlocoDeAudio.h"
#include "engine/BufferPlayer.h"
#include "engine/ChannelMerger.h"
#include "engine/ChannelSplitter.h"
#include "engine/Constantes.h"
#include "engine/Convolver.h"
#include "engine/DelayLine.h"
#include "engine/DynamicsCompressor.h"
#include "engine/FonteDeSom.h"
#include "engine/Gain.h"
#include "engine/Oscillator.h"
#include "engine/Param.h"
#include "engine/WaveShaper.h"
