// Sound output through XAudio2 2.9, loaded at run time from the system folder so that the
// program still starts (silently) where it is missing or the system has no output device.
#include <windows.h>
#include <objbase.h>
#include <mmdeviceapi.h>
#include <xaudio2.h>

#include <memory>
#include <vector>

#include "host/audio/output.h"
#include "host/shell/log.h"

namespace audio {
namespace {

using CreateWithVersionInfo = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR, DWORD);
using Create = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR);

// Written by the first output thread only; output is started once per process.
HMODULE g_module = nullptr;
CreateWithVersionInfo g_createWithVersionInfo = nullptr;
Create g_create = nullptr;

constexpr auto kProcessor = XAUDIO2_PROCESSOR(1);
constexpr DWORD kNtddiVersion = 0x0A000010;
constexpr unsigned kBlockBytes = kBlockFrames * 2 * sizeof(float);  // 3840
constexpr DWORD kPollMilliseconds = 2;

WAVEFORMATEX OutputFormat() {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  f.nChannels = 2;
  f.nSamplesPerSec = kOutputRate;
  f.nAvgBytesPerSec = kOutputRate * 8;
  f.nBlockAlign = 8;
  f.wBitsPerSample = 32;
  f.cbSize = 0;
  return f;
}

IXAudio2* CreateEngine(const wchar_t* library) {
  g_module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!g_module) return nullptr;
  g_createWithVersionInfo = reinterpret_cast<CreateWithVersionInfo>(
      reinterpret_cast<void*>(GetProcAddress(g_module, "XAudio2CreateWithVersionInfo")));
  g_create = reinterpret_cast<Create>(
      reinterpret_cast<void*>(GetProcAddress(g_module, "XAudio2Create")));
  IXAudio2* engine = nullptr;
  HRESULT hr = E_FAIL;
  if (g_createWithVersionInfo)
    hr = g_createWithVersionInfo(&engine, 0, kProcessor, kNtddiVersion);
  else if (g_create)
    hr = g_create(&engine, 0, kProcessor);
  return SUCCEEDED(hr) ? engine : nullptr;
}

// Whether the system has a default sound output device. XAudio2 is asked for its mastering
// voice only then: Wine's XAudio2 reads through a null device where there is none, instead
// of failing as Windows does.
bool HasOutputDevice() {
  IMMDeviceEnumerator* devices = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&devices))))
    return false;
  IMMDevice* device = nullptr;
  HRESULT hr = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
  if (device) device->Release();
  devices->Release();
  return SUCCEEDED(hr) && device;
}

}  // namespace

bool RunOutput(MixerCallback& callback, const std::atomic<bool>* stop, const wchar_t* library) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IXAudio2* engine = CreateEngine(library);
  IXAudio2MasteringVoice* master = nullptr;
  IXAudio2SourceVoice* source = nullptr;
  bool ok = engine != nullptr;
  const char* why = "XAudio2 unavailable";
  if (ok && !HasOutputDevice()) {
    ok = false;
    why = "no sound output device";
  }
  if (ok)
    ok = SUCCEEDED(engine->CreateMasteringVoice(&master, XAUDIO2_DEFAULT_CHANNELS,
                                                XAUDIO2_DEFAULT_SAMPLERATE, 0, nullptr, nullptr,
                                                AudioCategory_GameEffects));
  if (ok) {
    WAVEFORMATEX format = OutputFormat();
    ok = SUCCEEDED(engine->CreateSourceVoice(&source, &format, 0, 2.0f, nullptr, nullptr, nullptr));
  }
  if (!ok) {
    log::Print(log::kError, "audio: %s, no sound", why);
    callback = nullptr;
    if (master) master->DestroyVoice();
    if (engine) engine->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return false;
  }

  source->Start(0, 0);
  // Four 10 ms buffers; with at most three queued, the one being filled is never one that
  // XAudio2 still reads.
  std::vector<float> ring(size_t(kRingBuffers) * kBlockFrames * 2, 0.0f);
  uint64_t submitted = 0;
  while (!stop || !stop->load()) {
    XAUDIO2_VOICE_STATE state = {};
    source->GetState(&state, XAUDIO2_VOICE_NOSAMPLESPLAYED);
    if (state.BuffersQueued >= kMaxQueued) {
      Sleep(kPollMilliseconds);
      continue;
    }
    float* block = ring.data() + size_t(submitted % kRingBuffers) * kBlockFrames * 2;
    callback(block, kBlockFrames);
    XAUDIO2_BUFFER buffer = {};
    buffer.AudioBytes = kBlockBytes;
    buffer.pAudioData = reinterpret_cast<const BYTE*>(block);
    source->SubmitSourceBuffer(&buffer, nullptr);
    ++submitted;
  }

  // Only a test stops the output; the program's thread runs until the process ends.
  source->Stop(0, 0);
  source->DestroyVoice();
  master->DestroyVoice();
  engine->Release();
  if (SUCCEEDED(com)) CoUninitialize();
  return true;
}

}  // namespace audio
