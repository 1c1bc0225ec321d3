// The Windows Installer package as a user installs it, with no
// administrator: msiexec /i PACKAGE /qn puts the program, its licence and
// read-me into the user's programs folder, a shortcut into the user's Start
// menu and an uninstall entry into the registry; the
// installed program starts from the shortcut's target and shows its window;
// msiexec /x PACKAGE /qn takes all of it away again. The package, its
// product code and version come from the build (TCPCLIENT_MSI,
// TCPCLIENT_MSI_PRODUCT_CODE, TCPCLIENT_MSI_VERSION).
#include <gtest/gtest.h>

// The system's headers after <windows.h>, which they need.
// clang-format off
#include <windows.h>
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>

#include "program.h"

namespace {

// Each msiexec run ends well within this, even on a loaded machine.
constexpr DWORD kMsiexecLimitMs = 60000;

std::wstring FromEnvironment(const wchar_t *name)
{
    const wchar_t *value = _wgetenv(name);
    if (value == nullptr || *value == L'\0') {
        throw std::runtime_error("a variable of the package is not set (TCPCLIENT_MSI...)");
    }
    return value;
}

// The path as Windows names it: a Unix path such as /work/build/x.msi
// becomes Z:\work\build\x.msi under Wine, which msiexec cannot mistake for
// an option.
std::wstring WindowsPath(const std::wstring &path)
{
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        throw std::runtime_error("GetFullPathNameW failed");
    }
    return full;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path))) {
        throw std::runtime_error("SHGetKnownFolderPath failed");
    }
    std::wstring result = path;
    CoTaskMemFree(path);
    return result;
}

bool Exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SamePath(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool KeyExists(HKEY root, const std::wstring &key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(opened);
    return true;
}

// The package, and where it puts what.
struct Package {
    std::wstring file = WindowsPath(FromEnvironment(L"TCPCLIENT_MSI"));
    std::wstring productCode = FromEnvironment(L"TCPCLIENT_MSI_PRODUCT_CODE");
    std::wstring version = FromEnvironment(L"TCPCLIENT_MSI_VERSION");
    // The user's programs folder, which Windows also names
    // FOLDERID_UserProgramFiles (Wine 8.0 does not).
    std::wstring userPrograms = KnownFolder(FOLDERID_LocalAppData) + L"\\Programs";
    std::wstring folder = userPrograms + L"\\tcpclient";
    std::wstring shortcut = KnownFolder(FOLDERID_Programs) + L"\\tcpclient.lnk";

    // Windows keeps a per-user product's uninstall entry under
    // HKEY_CURRENT_USER; Wine (8.0) keeps every product's under
    // HKEY_LOCAL_MACHINE, so both are looked in.
    std::wstring uninstallKey() const
    {
        return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productCode;
    }
    std::optional<std::wstring> uninstallValue(const wchar_t *name) const
    {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            wchar_t value[512] = {};
            DWORD size = sizeof value;
            if (RegGetValueW(root, uninstallKey().c_str(), name, RRF_RT_REG_SZ, nullptr, value,
                             &size) == ERROR_SUCCESS) {
                return value;
            }
        }
        return std::nullopt;
    }
    bool hasUninstallEntry() const
    {
        return KeyExists(HKEY_CURRENT_USER, uninstallKey()) ||
               KeyExists(HKEY_LOCAL_MACHINE, uninstallKey());
    }

    // The product's state as Windows Installer tells it.
    INSTALLSTATE state() const { return MsiQueryProductStateW(productCode.c_str()); }
};

// msiexec with this action (/i, /x) on the package, with no user
// interface: its exit code, or none when it did not end in time.
std::optional<DWORD> Msiexec(const wchar_t *action, const Package &package)
{
    std::wstring commandLine =
        std::wstring(L"msiexec.exe ") + action + L" \"" + package.file + L"\" /qn";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return std::nullopt;
    }
    std::optional<DWORD> code;
    if (WaitForSingleObject(process.hProcess, kMsiexecLimitMs) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        code = exitCode;
    } else {
        TerminateProcess(process.hProcess, 255);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// A shortcut's target and the file its icon comes from.
struct Shortcut {
    std::wstring target;
    std::wstring icon;
};

std::optional<Shortcut> ReadShortcut(const std::wstring &path)
{
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link)))) {
        return std::nullopt;
    }
    std::optional<Shortcut> result;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        wchar_t target[MAX_PATH] = {};
        wchar_t icon[MAX_PATH] = {};
        int iconIndex = 0;
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetIconLocation(icon, MAX_PATH, &iconIndex))) {
            result = Shortcut{target, icon};
        }
        file->Release();
    }
    link->Release();
    return result;
}

// Under Wine, saving a shortcut starts Wine's menu builder, which copies it
// into the desktop's menus in the user's home, outside the prefix: while the
// object lives, the prefix's registry keeps it from running. (Windows
// reads nothing of the key.)
class NoMenuBuilder {
public:
    NoMenuBuilder()
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, L"", sizeof(wchar_t));
    }
    ~NoMenuBuilder() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }
    NoMenuBuilder(const NoMenuBuilder &) = delete;
    NoMenuBuilder &operator=(const NoMenuBuilder &) = delete;

private:
    static constexpr const wchar_t *kKey = L"Software\\Wine\\DllOverrides";
    static constexpr const wchar_t *kValue = L"winemenubuilder.exe";
};

// Removes the package when a case that installed it stops before its own
// removal, so that the next build's case starts from a clean prefix.
struct RemovedAtTheEnd {
    const Package &package;
    bool removed = false;
    ~RemovedAtTheEnd()
    {
        if (!removed) {
            Msiexec(L"/x", package);
        }
    }
};

TEST(Installer, InstallsForTheUserStartsAndRemovesEverythingItMade)
{
    const NoMenuBuilder noMenuBuilder;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const Package package;
    ASSERT_FALSE(Exists(package.folder)) << "installed already";
    const bool userProgramsExisted = Exists(package.userPrograms);

    ASSERT_EQ(Msiexec(L"/i", package), 0u);
    RemovedAtTheEnd removal{package};
    for (const wchar_t *name : {L"tcpclient.exe", L"README.txt", L"LICENSE.txt"}) {
        EXPECT_TRUE(Exists(package.folder + L"\\" + name)) << "no " << name;
    }
    EXPECT_EQ(package.state(), INSTALLSTATE_DEFAULT);
    EXPECT_EQ(package.uninstallValue(L"DisplayName"), L"tcpclient");
    EXPECT_EQ(package.uninstallValue(L"DisplayVersion"), package.version);
    EXPECT_EQ(package.uninstallValue(L"Publisher"), L"tcpclient developers");

    const auto shortcut = ReadShortcut(package.shortcut);
    ASSERT_TRUE(shortcut) << "no shortcut " << package.shortcut;
    EXPECT_TRUE(SamePath(shortcut->target, package.folder + L"\\tcpclient.exe"))
        << shortcut->target;
    EXPECT_TRUE(Exists(shortcut->icon)) << "no icon " << shortcut->icon;
    {
        Program program(shortcut->target, SW_SHOWNORMAL);
        HWND form = program.waitForWindow(nullptr, kCaption);
        ASSERT_NE(form, nullptr) << "the installed program showed no window";
        PostMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.waitForExit(), 0u);
    }

    ASSERT_EQ(Msiexec(L"/x", package), 0u);
    removal.removed = true;
    EXPECT_FALSE(Exists(package.folder));
    EXPECT_FALSE(Exists(package.shortcut));
    EXPECT_FALSE(Exists(shortcut->icon));
    EXPECT_EQ(Exists(package.userPrograms), userProgramsExisted);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\tcpclient"));
    EXPECT_FALSE(package.hasUninstallEntry());
    EXPECT_EQ(package.state(), INSTALLSTATE_UNKNOWN);
    CoUninitialize();
}

}  // namespace
