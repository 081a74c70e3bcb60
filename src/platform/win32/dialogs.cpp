#include "platform/win32/dialogs.h"

#include "platform/win32/wide.h"

#include <chrono>
#include <cwchar>
#include <system_error>
#include <utility>

#include <windows.h>
#include <shobjidl.h>

namespace zeb::win32 {

DialogRequest dialog_request(bool save, const FileFilter& filter, const std::string& proposed) {
    DialogRequest r;
    r.save = save;
    if (!filter.extensions.empty()) {
        r.filter_name = widen(filter.name);
        // Windows matches names without regard to case: one pattern each.
        for (const std::string& e : filter.extensions) {
            if (!r.patterns.empty()) r.patterns += L';';
            r.patterns += L"*." + widen(e);
        }
        r.default_extension = widen(filter.extensions.front());
    }
    if (save) r.proposed = widen(proposed);
    return r;
}

namespace {

// Releases a COM interface at the end of its scope.
template <class T> struct ComRef {
    T* p = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (p) p->Release();
    }
};

void set_up(IFileDialog& dlg, const DialogRequest& r) {
    FILEOPENDIALOGOPTIONS opts = 0;
    if (SUCCEEDED(dlg.GetOptions(&opts))) {
        opts |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | (r.save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST);
        dlg.SetOptions(opts);
    }
    if (!r.filter_name.empty()) {
        const COMDLG_FILTERSPEC types{r.filter_name.c_str(), r.patterns.c_str()};
        dlg.SetFileTypes(1, &types);
    }
    if (!r.default_extension.empty()) dlg.SetDefaultExtension(r.default_extension.c_str());
    if (r.save && !r.proposed.empty()) dlg.SetFileName(r.proposed.c_str());
}

std::optional<std::wstring> run_dialog(const DialogRequest& r) {
    ComRef<IFileDialog> dlg;
    if (FAILED(CoCreateInstance(r.save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(&dlg.p))))
        return std::nullopt;
    set_up(*dlg.p, r);
    // No owner: an owned dialog would disable the main window, whose frames
    // (and input) go on meanwhile. A failure and a cancel look the same.
    if (FAILED(dlg.p->Show(nullptr))) return std::nullopt;
    ComRef<IShellItem> item;
    if (FAILED(dlg.p->GetResult(&item.p))) return std::nullopt;
    PWSTR name = nullptr;
    if (FAILED(item.p->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) return std::nullopt;
    std::wstring path(name);
    CoTaskMemFree(name);
    if (path.empty()) return std::nullopt;
    return path;
}

BOOL CALLBACK close_if_dialog(HWND hwnd, LPARAM) {
    wchar_t cls[16] = {};
    if (GetClassNameW(hwnd, cls, 16) > 0 && std::wcscmp(cls, L"#32770") == 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

std::optional<std::wstring> show_item_dialog(const DialogRequest& request) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<std::wstring> path = run_dialog(request);
    if (SUCCEEDED(init)) CoUninitialize();
    return path;
}

// Only dialog windows: the thread's COM apartment has a window of its own,
// which WM_CLOSE would destroy.
void dismiss_thread_dialogs(unsigned long thread_id) {
    if (thread_id != 0) EnumThreadWindows(thread_id, close_if_dialog, 0);
}

ThreadedDialogs::ThreadedDialogs(ShowDialog show, DismissDialogs dismiss)
    : show_(std::move(show)), dismiss_(std::move(dismiss)) {}

ThreadedDialogs::~ThreadedDialogs() {
    if (!worker_.joinable()) return;
    // Asked again and again: the dialog may not be up yet, or a confirmation
    // over it closes first. One that never closes is left to the process's end.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::unique_lock lock(outcome_->m);
    while (!outcome_->done && std::chrono::steady_clock::now() < give_up) {
        const unsigned long id = outcome_->thread_id;
        lock.unlock();
        dismiss_(id);
        lock.lock();
        outcome_->changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return outcome_->done; });
    }
    const bool done = outcome_->done;
    lock.unlock();
    if (done) {
        worker_.join();
    } else {
        worker_.detach(); // it holds only its own copies and the shared outcome
    }
}

std::string ThreadedDialogs::start(DialogRequest request, DialogReply reply) {
    if (busy()) return "Una finestra di dialogo è già aperta";
    auto outcome = std::make_shared<Outcome>();
    try {
        worker_ = std::thread([outcome, show = show_, request = std::move(request)] {
            {
                std::lock_guard lock(outcome->m);
                outcome->thread_id = GetCurrentThreadId();
            }
            std::optional<std::wstring> path = show(request);
            std::lock_guard lock(outcome->m);
            outcome->path = std::move(path);
            outcome->done = true;
            outcome->changed.notify_all();
        });
    } catch (const std::system_error& e) {
        return std::string("Finestra di dialogo non disponibile: ") + e.what();
    }
    outcome_ = std::move(outcome);
    reply_ = std::move(reply);
    return {};
}

std::string ThreadedDialogs::open_file(const FileFilter& filter, DialogReply reply) {
    return start(dialog_request(false, filter, {}), std::move(reply));
}

std::string ThreadedDialogs::save_file(const FileFilter& filter, const std::string& proposed, DialogReply reply) {
    return start(dialog_request(true, filter, proposed), std::move(reply));
}

void ThreadedDialogs::poll() {
    if (!worker_.joinable()) return;
    std::optional<std::wstring> path;
    {
        std::lock_guard lock(outcome_->m);
        if (!outcome_->done) return;
        path = std::move(outcome_->path);
    }
    worker_.join();
    outcome_.reset();
    // Reset before the reply, which may start the next dialog.
    DialogReply reply = std::exchange(reply_, nullptr);
    std::optional<std::filesystem::path> chosen;
    if (path) chosen = std::filesystem::path(*path);
    if (reply) reply(std::move(chosen));
}

} // namespace zeb::win32

namespace zeb {

std::unique_ptr<FileDialogs> make_system_dialogs() {
    return std::make_unique<win32::ThreadedDialogs>(win32::show_item_dialog, win32::dismiss_thread_dialogs);
}

} // namespace zeb
