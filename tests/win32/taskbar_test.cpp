// The taskbar button's progress while autoscroll runs, through a counting layer in front of the
// shell's taskbar interface: the program's CoCreateInstance is answered with an object that records
// every call and hands each on to the system's own interface where there is one.
#include <gtest/gtest.h>

#include <windows.h>
#include <shobjidl.h>

#include <vector>

#include "support_win.h"
#include "base/app_state_win.h"
#include "view/autoscroll_win.h"
#include "view/view_records_win.h"

namespace {

// Checks the progress reports of autoscroll against a shared log of taskbar calls. The fixture
// replaces CoCreateInstance once for the process, empties the log, and only then starts the main
// window and installs a 2000-line document. A request for the taskbar list then yields a wrapper
// whose two progress methods append to the log before forwarding, unless a flag makes the request
// fail. The tests start and stop autoscroll with the same command, pump messages in between, and
// compare the log with the view's state.
struct Call {
    enum Kind { kState, kValue } kind;
    HWND window;
    ULONGLONG done, total;
    TBPFLAG state;
};
std::vector<Call> calls;
// Read when the object is requested, so changing it does not affect a wrapper already handed out.
bool interfaceMissing = false;

// Holds one reference to the real interface, which may be null; the forwarding methods then answer
// S_OK, so the caller still sees a working taskbar. The tab, thumbnail and overlay methods answer
// S_OK without recording or forwarding.
class CountingTaskbar : public ITaskbarList3 {
  public:
    explicit CountingTaskbar(ITaskbarList3* real) : real_(real) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // These interfaces form one inheritance chain, so the same pointer serves for each of
        // them.
        if (iid == IID_IUnknown || iid == IID_ITaskbarList || iid == IID_ITaskbarList2 ||
            iid == IID_ITaskbarList3) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object's own field is gone after the delete.
        ULONG left = --count_;
        if (left == 0) {
            if (real_) real_->Release();
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE HrInit() override { return real_ ? real_->HrInit() : S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG done, ULONGLONG total) override {
        // The state here is only a filler; kind tells which fields of an entry mean something.
        calls.push_back({Call::kValue, window, done, total, TBPF_NOPROGRESS});
        return real_ ? real_->SetProgressValue(window, done, total) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG state) override {
        calls.push_back({Call::kState, window, 0, 0, state});
        return real_ ? real_->SetProgressState(window, state) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

  private:
    virtual ~CountingTaskbar() = default;
    ITaskbarList3* real_;
    // The first reference belongs to whoever receives the object from countingCoCreateInstance, so
    // a single Release without any AddRef frees it.
    ULONG count_ = 1;
};

decltype(&CoCreateInstance) realCoCreateInstance;

HRESULT WINAPI countingCoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                        void** out) {
    if (clsid != CLSID_TaskbarList || iid != IID_ITaskbarList3)
        return realCoCreateInstance(clsid, outer, context, iid, out);
    *out = nullptr;
    if (interfaceMissing) return REGDB_E_CLASSNOTREG;
    void* real = nullptr;
    // A failure of the real call is swallowed: the wrapper is made with null, and the log fills
    // even where the system offers no taskbar.
    if (FAILED(realCoCreateInstance(clsid, outer, context, iid, &real))) real = nullptr;
    *out = static_cast<ITaskbarList3*>(new CountingTaskbar(static_cast<ITaskbarList3*>(real)));
    return S_OK;
}

struct Taskbar : MainWindowTest {
    void SetUp() override {
        // Static, so that the import is replaced once: a second pass could store the replacement
        // as the original and make the forwarding call itself.
        static bool installed =
            replaceImport("ole32.dll", "CoCreateInstance", reinterpret_cast<void*>(countingCoCreateInstance),
                          reinterpret_cast<void**>(&realCoCreateInstance));
        ASSERT_TRUE(installed);
        calls.clear();
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        setViewClientSize(600, 300);
        installText(numberedLines(2000));
        viewState.speed = 20;
    }
    size_t countOf(Call::Kind kind) const {
        size_t n = 0;
        for (const Call& c : calls) n += c.kind == kind;
        return n;
    }
};

TEST_F(Taskbar, ProgressIsSetWhileScrollingAndClearedAtTheStop) {
    interfaceMissing = false;
    autoscrollCommand();
    // With a report at the start and one each half second, 1600 ms give about four; the check
    // below asks for three.
    pumpMessages(1600);
    ASSERT_TRUE(viewState.autoscrollOn);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, Call::kState);
    EXPECT_EQ(calls[0].state, TBPF_NORMAL);
    EXPECT_GE(countOf(Call::kValue), 3u) << "at the start and twice a second";
    ULONGLONG last = 0;
    for (const Call& c : calls) {
        EXPECT_EQ(c.window, appState.mainWindow);
        if (c.kind != Call::kValue) continue;
        EXPECT_EQ(c.total, ULONGLONG(documentText.textLength));
        EXPECT_GE(c.done, last) << "the position goes on";
        EXPECT_LE(c.done, c.total);
        last = c.done;
    }
    autoscrollCommand();
    ASSERT_FALSE(viewState.autoscrollOn);
    ASSERT_EQ(calls.back().kind, Call::kState);
    EXPECT_EQ(calls.back().state, TBPF_NOPROGRESS);
    size_t atStop = calls.size();
    // Longer than two half-second periods, so a timer left running would show up in the log.
    pumpMessages(1200);
    EXPECT_EQ(calls.size(), atStop) << "nothing after the stop";
}

// Without the interface autoscroll runs as ever.
TEST_F(Taskbar, AMissingInterfaceChangesNothingElse) {
    interfaceMissing = true;
    autoscrollCommand();
    ASSERT_TRUE(viewState.autoscrollOn);
    const Placed before = placement();
    pumpMessages(800);
    const Placed after = placement();
    // Both fields are compared, since a slow scroll can move the line's y while the first line
    // stays the same.
    EXPECT_TRUE(after.firstLine != before.firstLine || after.firstLineY != before.firstLineY);
    autoscrollCommand();
    EXPECT_FALSE(viewState.autoscrollOn);
    EXPECT_TRUE(calls.empty());
    interfaceMissing = false;
}

}  // namespace
