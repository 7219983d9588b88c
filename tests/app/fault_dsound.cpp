// A dsound.dll of the tests' own, never shipped: placed beside a copy of HALCYRA.exe and loaded
// with a native override, it passes every call to the system's DirectSound and, when the test
// asks, makes a playing buffer's GetCurrentPosition answer DSERR_NODRIVER for one second, as a
// driver that gives up or an interface that is unplugged does. RtAudio then stops the stream on
// its own callback thread. Asked to, it refuses every stream's output buffer from then on
// instead, so that no stream opens, as with settings the device cannot play.
//
// The test asks through a file named by HALCYRA_DSOUND_FAULT (a Windows path) that holds "write"
// for the output buffer, "read" for the capture buffer or "open" for the streams opened later.
// The file is taken (deleted) as the fault starts, so the test knows when it began and that this
// library is the one loaded; a line on standard error says so too.

// The interfaces' vtables as plain structs, to put a wrapper in one of their slots.
#define CINTERFACE
#include <windows.h>

#include <mmsystem.h>

#include <dsound.h>

#include <cstring>
#include <cwchar>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr ULONGLONG kFaultMs = 1000;
constexpr ULONGLONG kLookEveryMs = 20;
enum Side { kWrite, kRead, kSides };

using CreateFn = HRESULT(WINAPI*)(LPCGUID, void**, LPUNKNOWN);
using EnumerateFn = HRESULT(WINAPI*)(LPDSENUMCALLBACKW, LPVOID);
using CreateSoundBufferFn = HRESULT(WINAPI*)(IDirectSound*, LPCDSBUFFERDESC, IDirectSoundBuffer**, IUnknown*);
using WritePositionFn = HRESULT(WINAPI*)(IDirectSoundBuffer*, DWORD*, DWORD*);
using CreateCaptureBufferFn = HRESULT(WINAPI*)(IDirectSoundCapture*, LPCDSCBUFFERDESC,
                                               IDirectSoundCaptureBuffer**, IUnknown*);
using ReadPositionFn = HRESULT(WINAPI*)(IDirectSoundCaptureBuffer*, DWORD*, DWORD*);

HMODULE real = nullptr;
void* realCreateSoundBuffer = nullptr;
void* realWritePosition = nullptr;
void* realCreateCaptureBuffer = nullptr;
void* realReadPosition = nullptr;

wchar_t trigger[MAX_PATH] = {};
volatile LONG64 lastLook = 0;
volatile LONG64 failUntil[kSides] = {};
volatile LONG refuseStreams = 0;

void Say(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// The system's own dsound.dll by its full path: the override names only the one beside the
// program.
void* Real(const char* name) {
  if (real == nullptr) {
    wchar_t path[MAX_PATH];
    const wchar_t file[] = L"\\dsound.dll";
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + sizeof file / sizeof file[0] > MAX_PATH) return nullptr;
    std::wcscpy(path + length, file);
    HMODULE loaded = LoadLibraryW(path);
    if (loaded == nullptr || loaded == reinterpret_cast<HMODULE>(&__ImageBase)) {
      Say("fault dsound: the system's dsound.dll did not load\n");
      return nullptr;
    }
    real = loaded;
    if (GetEnvironmentVariableW(L"HALCYRA_DSOUND_FAULT", trigger, MAX_PATH) >= MAX_PATH) trigger[0] = 0;
  }
  return reinterpret_cast<void*>(GetProcAddress(real, name));
}

// The vtables are the real library's, shared by every object of a kind, and read-only.
template <typename Slot>
void Patch(Slot* slot, void* hook, void** original) {
  void** entry = reinterpret_cast<void**>(slot);
  if (*entry == hook) return;
  DWORD was = 0;
  if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &was)) return;
  InterlockedExchangePointer(original, *entry);
  InterlockedExchangePointer(entry, hook);
  VirtualProtect(entry, sizeof *entry, was, &was);
}

// Takes the trigger file when there is one, looking at most every kLookEveryMs.
void LookForTrigger(ULONGLONG now) {
  const LONG64 last = lastLook;
  if (trigger[0] == 0 || now - static_cast<ULONGLONG>(last) < kLookEveryMs) return;
  if (InterlockedCompareExchange64(&lastLook, static_cast<LONG64>(now), last) != last) return;
  HANDLE file = CreateFileW(trigger, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char word[16] = {};
  DWORD got = 0;
  ReadFile(file, word, sizeof word - 1, &got, nullptr);
  CloseHandle(file);
  if (std::strncmp(word, "open", 4) == 0) {
    InterlockedExchange(&refuseStreams, 1);
    Say("fault dsound: every stream's output buffer is refused (\"No driver\") from now on\n");
    DeleteFileW(trigger);
    return;
  }
  const Side side = std::strncmp(word, "read", 4) == 0 ? kRead : kWrite;
  failUntil[side] = static_cast<LONG64>(now + kFaultMs);
  Say(side == kRead ? "fault dsound: the capture position answers \"No driver\" for 1 s\n"
                    : "fault dsound: the output position answers \"No driver\" for 1 s\n");
  DeleteFileW(trigger);
}

bool Failing(Side side) {
  const ULONGLONG now = GetTickCount64();
  LookForTrigger(now);
  return static_cast<LONG64>(now) < failUntil[side];
}

HRESULT WINAPI WritePosition(IDirectSoundBuffer* buffer, DWORD* play, DWORD* write) {
  if (Failing(kWrite)) return DSERR_NODRIVER;
  return reinterpret_cast<WritePositionFn>(realWritePosition)(buffer, play, write);
}

HRESULT WINAPI ReadPosition(IDirectSoundCaptureBuffer* buffer, DWORD* capture, DWORD* read) {
  if (Failing(kRead)) return DSERR_NODRIVER;
  return reinterpret_cast<ReadPositionFn>(realReadPosition)(buffer, capture, read);
}

HRESULT WINAPI CreateSoundBuffer(IDirectSound* sound, LPCDSBUFFERDESC description,
                                 IDirectSoundBuffer** buffer, IUnknown* outer) {
  const bool primary = (description->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
  LookForTrigger(GetTickCount64());
  if (!primary && refuseStreams != 0) {
    *buffer = nullptr;
    return DSERR_NODRIVER;
  }
  const HRESULT result =
      reinterpret_cast<CreateSoundBufferFn>(realCreateSoundBuffer)(sound, description, buffer, outer);
  if (SUCCEEDED(result) && !primary) {
    Patch(&(*buffer)->lpVtbl->GetCurrentPosition, reinterpret_cast<void*>(&WritePosition),
          &realWritePosition);
  }
  return result;
}

HRESULT WINAPI CreateCaptureBuffer(IDirectSoundCapture* capture, LPCDSCBUFFERDESC description,
                                   IDirectSoundCaptureBuffer** buffer, IUnknown* outer) {
  const HRESULT result =
      reinterpret_cast<CreateCaptureBufferFn>(realCreateCaptureBuffer)(capture, description, buffer, outer);
  if (SUCCEEDED(result)) {
    Patch(&(*buffer)->lpVtbl->GetCurrentPosition, reinterpret_cast<void*>(&ReadPosition), &realReadPosition);
  }
  return result;
}

}  // namespace

// Exported under DirectSound's own names (fault_dsound.def).
extern "C" {

HRESULT WINAPI FaultDirectSoundCreate(LPCGUID device, IDirectSound** sound, LPUNKNOWN outer) {
  const auto create = reinterpret_cast<CreateFn>(Real("DirectSoundCreate"));
  if (create == nullptr) return DSERR_NODRIVER;
  const HRESULT result = create(device, reinterpret_cast<void**>(sound), outer);
  if (SUCCEEDED(result)) {
    Patch(&(*sound)->lpVtbl->CreateSoundBuffer, reinterpret_cast<void*>(&CreateSoundBuffer),
          &realCreateSoundBuffer);
  }
  return result;
}

HRESULT WINAPI FaultDirectSoundCaptureCreate(LPCGUID device, IDirectSoundCapture** capture, LPUNKNOWN outer) {
  const auto create = reinterpret_cast<CreateFn>(Real("DirectSoundCaptureCreate"));
  if (create == nullptr) return DSERR_NODRIVER;
  const HRESULT result = create(device, reinterpret_cast<void**>(capture), outer);
  if (SUCCEEDED(result)) {
    Patch(&(*capture)->lpVtbl->CreateCaptureBuffer, reinterpret_cast<void*>(&CreateCaptureBuffer),
          &realCreateCaptureBuffer);
  }
  return result;
}

HRESULT WINAPI FaultDirectSoundEnumerateW(LPDSENUMCALLBACKW callback, LPVOID context) {
  const auto enumerate = reinterpret_cast<EnumerateFn>(Real("DirectSoundEnumerateW"));
  return enumerate != nullptr ? enumerate(callback, context) : DSERR_NODRIVER;
}

HRESULT WINAPI FaultDirectSoundCaptureEnumerateW(LPDSENUMCALLBACKW callback, LPVOID context) {
  const auto enumerate = reinterpret_cast<EnumerateFn>(Real("DirectSoundCaptureEnumerateW"));
  return enumerate != nullptr ? enumerate(callback, context) : DSERR_NODRIVER;
}

}  // extern "C"
