// The program's HLSL compiler library, halvern_hlsl.dll beside halvern.exe: D3DCompile's
// interface (a code blob, or an error blob with the compiler's messages) over vkd3d-shader
// (CompileWithVkd3d). The program compiles with it under Wine, whose own compiler refuses most
// generated texts, and wherever the system's compiler refuses a text. The Windows tests build
// the same file as the d3dcompiler_47.dll that cmake/wine-test.sh links beside test programs.

#include <d3dcompiler.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/shaders/hlsl_compiler.h"

namespace {

class Blob final : public ID3DBlob {
 public:
  explicit Blob(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(ID3D10Blob)) {
      AddRef();
      *out = static_cast<ID3DBlob*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.data(); }
  SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  std::atomic<ULONG> references_{1};
};

// Messages travel as D3DCompile's do: text with its terminating zero.
ID3DBlob* MessageBlob(const std::string& messages) {
  std::vector<uint8_t> bytes(messages.begin(), messages.end());
  bytes.push_back(0);
  return new Blob(std::move(bytes));
}

}  // namespace

// Macro definitions are refused (the texts the program compiles have none); an include
// handler is not called: vkd3d-shader opens included files itself. The flags choose
// nothing here.
extern "C" __declspec(dllexport) HRESULT WINAPI D3DCompile(const void* data, SIZE_T size, const char* source_name,
                                                           const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                                                           const char* entry, const char* target, UINT flags1,
                                                           UINT flags2, ID3DBlob** code, ID3DBlob** errors) {
  if (code) *code = nullptr;
  if (errors) *errors = nullptr;
  if (!data || !entry || !target || !code) return E_INVALIDARG;
  try {
    std::vector<uint8_t> bytecode;
    std::string messages;
    bool ok = false;
    if (defines && defines[0].Name) {
      messages = "this compiler takes no macro definitions";
    } else {
      ok = gpu::CompileWithVkd3d(std::string(static_cast<const char*>(data), size), entry, target, bytecode,
                                 messages);
    }
    if (ok && bytecode.empty()) ok = false, messages += "the compiler made no bytecode";
    if (errors && !messages.empty()) *errors = MessageBlob(messages);
    if (!ok) return E_FAIL;
    *code = new Blob(std::move(bytecode));
    return S_OK;
  } catch (const std::bad_alloc&) {
    if (errors && *errors) (*errors)->Release(), *errors = nullptr;
    return E_OUTOFMEMORY;
  } catch (...) {
    if (errors && *errors) (*errors)->Release(), *errors = nullptr;
    return E_FAIL;
  }
}

// The compiler's name and version, for the program's log.
extern "C" __declspec(dllexport) const char* WINAPI HalvernHlslCompilerName() { return gpu::Vkd3dCompilerName(); }
