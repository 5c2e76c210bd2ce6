/*
 * Answers a screen reader's request for a control with the system's standard accessible object,
 * wrapped so that the description is the program's own. The OLE functions are looked up on first
 * use and shared by the whole process as one set, complete or absent. DescribedObject then starts
 * COM once for its AccessibleObjects, has the standard object made, wraps it and turns the wrapper
 * into the message's result. From there reference counts alone decide how long wrapper and
 * standard object live, which can be longer than the call and the AccessibleObjects.
 */
#include "win32/accessible.h"

#include <oleacc.h>

#include <atomic>
#include <initializer_list>
#include <optional>
#include <utility>

namespace win32ui {

namespace {

// What the objects call of the OLE libraries, looked up at run time so that the .exe does not
// import them.
struct Ole {
  // decltype only reads the type from the header's declaration; the function is not used, so
  // nothing is linked to it.
  decltype(&CoInitializeEx) coInitializeEx;
  decltype(&CoUninitialize) coUninitialize;
  decltype(&CreateStdAccessibleObject) createStdAccessibleObject;
  decltype(&LresultFromObject) lresultFromObject;
  decltype(&SysAllocString) sysAllocString;
};

// From the system's folder only: a DLL of the same name beside a portable .exe, as in a
// downloads folder, is not to be run.
HMODULE LoadFromSystem(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // The result is 0 on failure and the size needed when the buffer is too small; only a length
  // below MAX_PATH means that the folder was written.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder, length) + L'\\' + name).c_str());
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
  // A library that did not load gives null for each of its functions, as does a name it does not
  // export, so LoadOle can test the pointers alone.
  if (module == nullptr) return nullptr;
  // The step through void (*)() keeps compilers from warning of a cast between unlike function
  // types.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

std::optional<Ole> LoadOle() {
  const HMODULE ole32 = LoadFromSystem(L"ole32.dll");
  const HMODULE oleacc = LoadFromSystem(L"oleacc.dll");
  const HMODULE oleaut32 = LoadFromSystem(L"oleaut32.dll");
  const Ole ole{
      Export<decltype(Ole::coInitializeEx)>(ole32, "CoInitializeEx"),
      Export<decltype(Ole::coUninitialize)>(ole32, "CoUninitialize"),
      Export<decltype(Ole::createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject"),
      Export<decltype(Ole::lresultFromObject)>(oleacc, "LresultFromObject"),
      Export<decltype(Ole::sysAllocString)>(oleaut32, "SysAllocString"),
  };
  // All five or nothing: users of the set call its members without testing them again.
  if (ole.coInitializeEx != nullptr && ole.coUninitialize != nullptr &&
      ole.createStdAccessibleObject != nullptr && ole.lresultFromObject != nullptr &&
      ole.sysAllocString != nullptr) {
    return ole;
  }
  // Gives back whichever libraries did load, since no pointer into them leaves this function.
  for (const HMODULE module : {ole32, oleacc, oleaut32}) {
    if (module != nullptr) FreeLibrary(module);
  }
  return std::nullopt;
}

// Loaded once for the process, and kept: a reader may hold an object until the process ends.
const Ole* LoadedOle() {
  // The language runs this initialisation once, even when threads arrive together. A failure is
  // kept too, so later calls return null without trying the libraries again.
  static const std::optional<Ole> ole = LoadOle();
  return ole ? &*ole : nullptr;
}

// Hands every call to the standard object but the description of the control itself.
class Described final : public IAccessible, public IOleWindow {
 public:
  // Takes over the caller's reference to `standard` without adding one. The new object counts one
  // reference, its creator's.
  Described(const Ole& ole, IAccessible* standard, HWND window, std::wstring description)
      : ole_(ole), standard_(standard), window_(window), description_(std::move(description)) {}
  Described(const Described&) = delete;
  Described& operator=(const Described&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // COM requires the same pointer each time IUnknown is asked for. Both bases derive from
    // IUnknown, so the IAccessible side is chosen for it, and the casts pick the part of the
    // object that belongs to the interface.
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
    } else if (id == __uuidof(IOleWindow)) {
      *object = static_cast<IOleWindow*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The pointer handed out carries a reference of its own, which the receiver releases.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local: after the delete the member is gone, and another thread could
    // change it between the decrement and a second read.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    // Only the control itself, a VT_I4 of CHILDID_SELF (0), gets the text held here. An lVal of 1,
    // for instance, means a child and goes to the standard object.
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) {
      return standard_->get_accDescription(child, description);
    }
    // The string is allocated anew on each call and belongs to the caller, who frees it. A null
    // from the allocation is reported as out of memory.
    if (description == nullptr) return E_POINTER;
    *description = ole_.sysAllocString(description_.c_str());
    return *description == nullptr ? E_OUTOFMEMORY : S_OK;
  }

  // From here to the last put_ method, arguments and result pass through unchanged, so success,
  // failure and ownership are as the standard object has them.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrong) override {
    return standard_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
  }
  // Parents, children and other objects found this way come straight from the standard object and
  // are not wrapped.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** found) override {
    return standard_->get_accChild(child, found);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return standard_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return standard_->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // Private, so that the object can be neither deleted from outside nor put on the stack: it ends
  // through Release. The reference taken over in the constructor is given back here.
  ~Described() { standard_->Release(); }

  // Refers into the static of LoadedOle, which outlasts the window and the AccessibleObjects.
  const Ole& ole_;
  IAccessible* standard_;
  HWND window_;
  // Not changed after construction: each request answered makes a new object with the text given
  // then.
  std::wstring description_;
  // Atomic, as references may be added and released on different threads.
  std::atomic<ULONG> references_{1};
};

}  // namespace

AccessibleObjects::~AccessibleObjects() {
  // comStarted_ is set only after LoadedOle gave a set, so the pointer is not null here. COM is
  // counted per thread: this must run on the thread that called DescribedObject first.
  if (comStarted_) LoadedOle()->coUninitialize();
}

LRESULT AccessibleObjects::DescribedObject(HWND window, WPARAM wParam, std::wstring description) {
  const Ole* ole = LoadedOle();
  if (ole == nullptr) return 0;
  // Started once for the window's life; a thread already multithreaded answers all the same.
  if (!comTried_) {
    comTried_ = true;
    // S_FALSE, for a thread where COM was already started, counts as success and needs its
    // CoUninitialize as well. A multithreaded thread gives RPC_E_CHANGED_MODE, a failure, and then
    // nothing is to be undone.
    comStarted_ = SUCCEEDED(ole->coInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  IAccessible* standard = nullptr;
  // On success `standard` holds one reference, which goes to the wrapper below.
  if (FAILED(ole->createStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&standard)))) {
    return 0;
  }
  auto* described = new Described(*ole, standard, window, std::move(description));
  // wParam must be the message's own, as it tells how the object is to be passed to the asker. A
  // failure comes back as a negative HRESULT; ControlProc takes only results above 0 and otherwise
  // leaves the message to the control.
  const LRESULT result =
      ole->lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(described));
  // Gives up the creator's reference. After a success the system holds its own; after a failure
  // this is the last, and wrapper and standard object both go.
  described->Release();
  return result;
}

}  // namespace win32ui
