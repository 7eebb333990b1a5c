// What Windows does for the collection's program: a conversion is this
// program started again with CreateProcess, on the converter's own command
// line, its console handles given to the log.
#include "processus.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

// A text in UTF-8 as UTF-16.
static std::wstring enLarge(const std::string& texte) {
    // The length -1 makes the count include the ending zero, so an empty text gives 1 and a failed
    // conversion 0; neither needs the second call.
    const int n = MultiByteToWideChar(CP_UTF8, 0, texte.c_str(), -1, nullptr, 0);
    // For "abc", n is 4 and the string gets 3 units; the second call's ending zero then falls on
    // the string's own terminator.
    std::wstring large(n > 0 ? static_cast<std::size_t>(n - 1) : 0, L'\0');
    if (n > 1) {
        MultiByteToWideChar(CP_UTF8, 0, texte.c_str(), -1, large.data(), n);
    }
    return large;
}

// An argument quoted as CommandLineToArgvW reads it back.
static std::wstring cite(const std::wstring& argument) {
    // Backslashes are counted, not written, until the next character shows whether they stand
    // before a quote, where they must be doubled.
    std::wstring cite = L"\"";
    std::size_t barres = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++barres;
        } else if (c == L'"') {
            // Two backslashes before a quote become five: four that read back as two, and one that
            // keeps the quote from closing the argument.
            cite.append(2 * barres + 1, L'\\');
            barres = 0;
        } else {
            cite.append(barres, L'\\');
            barres = 0;
        }
        if (c != L'\\') {
            cite += c;
        }
    }
    cite.append(2 * barres, L'\\');
    cite += L'"';
    return cite;
}

// The conversions started and not yet waited for, by process number. lanceConversion adds the open
// handle and attendsUneConversion closes and removes it; there is no lock, so both belong on one
// thread.
static std::map<long long, HANDLE> enCours;

// The conversions' job: closed when the run ends, however it ends, it ends
// them with it.
static HANDLE travail() {
    static HANDLE job = [] {
        // Made once, at the first call. The handle is not inheritable, so no conversion can hold
        // the job open after this process ends.
        HANDLE j = CreateJobObjectW(nullptr, nullptr);
        if (j != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
            limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limites, sizeof limites);
        }
        return j;
    }();
    return job;
}

// Starts a conversion and returns without waiting for it. On success its number is in processus
// and its handle in enCours; on failure raison says why and enCours is unchanged.
bool lanceConversion(const std::filesystem::path& guide, const std::string& prefixe,
                     const std::filesystem::path& journal, const std::filesystem::path& releve,
                     Processus& processus, std::string& raison) {
    wchar_t programme[MAX_PATH * 4];
    const DWORD longueur = GetModuleFileNameW(nullptr, programme, MAX_PATH * 4);
    // A path too long for the buffer is cut and its length returned as the buffer's size, so that
    // value counts as a failure too.
    if (longueur == 0 || longueur >= MAX_PATH * 4) {
        raison = "cannot find this program's own file to start a conversion";
        return false;
    }
    // CreateProcessW passes on only handles marked inheritable, so the log and NUL are opened with
    // this.
    SECURITY_ATTRIBUTES heritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // An earlier log is emptied, and others may read this one while the conversion writes it.
    HANDLE log = CreateFileW(journal.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &heritable,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        raison = "cannot write " + journal.u8string() + " (error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    // Standard input from NUL is at its end at once, so a conversion that reads it does not wait
    // for a console.
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &heritable,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring ligne =
        cite(L"pagesmith") + L" " + cite(guide.wstring()) + L" " + cite(enLarge(prefixe));
    // The conversion gets a copy of this process's environment as it starts, so the variable is
    // set just before and removed just after.
    SetEnvironmentVariableW(enLarge(variableDuReleve).c_str(), releve.wstring().c_str());
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdInput = nul;
    demarrage.hStdOutput = log;
    demarrage.hStdError = log;
    PROCESS_INFORMATION information{};
    // CreateProcessW may write into the command line, hence the modifiable ligne.data().
    const BOOL lance = CreateProcessW(programme, ligne.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &demarrage, &information);
    SetEnvironmentVariableW(enLarge(variableDuReleve).c_str(), nullptr);
    // The conversion holds its own inherited handle; this one would only keep the log open here.
    CloseHandle(log);
    if (nul != INVALID_HANDLE_VALUE) {
        CloseHandle(nul);
    }
    if (!lance) {
        raison = "cannot start a conversion (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Without a job the conversion still runs and is waited for as usual.
    if (travail() != nullptr) {
        AssignProcessToJobObject(travail(), information.hProcess);
    }
    // The thread's handle has no use here; the process's is kept for the wait and the exit code.
    CloseHandle(information.hThread);
    processus.identifiant = static_cast<long long>(information.dwProcessId);
    enCours[processus.identifiant] = information.hProcess;
    return true;
}

// Blocks until one of the conversions in enCours ends, then takes it out. False when none is
// running or the wait fails; fini, statut and raison are then left as they were.
bool attendsUneConversion(Processus& fini, int& statut, std::string& raison) {
    if (enCours.empty()) {
        return false;
    }
    // The two lists are filled together, so the index that the wait returns finds both the handle
    // and its number.
    std::vector<HANDLE> poignees;
    std::vector<long long> identifiants;
    for (const auto& [id, poignee] : enCours) {
        identifiants.push_back(id);
        poignees.push_back(poignee);
    }
    // WaitForMultipleObjects waits for 64 at most: the first 64 are watched.
    const DWORD nombre = poignees.size() > MAXIMUM_WAIT_OBJECTS
                             ? MAXIMUM_WAIT_OBJECTS
                             : static_cast<DWORD>(poignees.size());
    const DWORD resultat = WaitForMultipleObjects(nombre, poignees.data(), FALSE, INFINITE);
    if (resultat >= WAIT_OBJECT_0 + nombre) {
        return false;
    }
    const std::size_t i = resultat - WAIT_OBJECT_0;
    DWORD code = 0;
    GetExitCodeProcess(poignees[i], &code);
    CloseHandle(poignees[i]);
    enCours.erase(identifiants[i]);
    fini.identifiant = identifiants[i];
    raison.clear();
    statut = static_cast<int>(code);
    // Codes from 0xC0000000 up are Windows error statuses, such as 0xC0000005 for an access
    // violation: statut becomes -1 and raison gives the code.
    if (code >= 0xC0000000u) {
        statut = -1;
        char texte[64];
        std::snprintf(texte, sizeof texte, "the conversion ended with exception 0x%08lX",
                      static_cast<unsigned long>(code));
        raison = texte;
    }
    return true;
}

// The conversions are started and waited for by the one thread: the
// environment variable that names the records is the process's own.
bool attendsLaConversion(const Processus& /*processus*/, int& /*statut*/, std::string& raison) {
    raison = "conversions are waited for by one thread";
    return false;
}

// Two launches at once could each set the shared environment variable before the other's process
// starts, and a conversion would get the wrong records' path.
bool lancementsSimultanes() {
    return false;
}

// Written by handlers that interrupt the program or run on another thread, and read through
// interrompu; nothing here sets it back to 0.
static volatile std::sig_atomic_t interruption = 0;

static void noteInterruption(int /*signal*/) {
    interruption = 1;
}

static BOOL WINAPI noteFermeture(DWORD evenement) {
    // The console closed, the user logging off or the system stopping: the
    // run ends as after Ctrl-C, within the time that Windows gives.
    interruption = 1;
    return evenement == CTRL_C_EVENT || evenement == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// Windows calls the handler registered last first, so noteFermeture sees Ctrl-C before the one
// that signal installed.
void prepareInterruption() {
    std::signal(SIGINT, noteInterruption);
    std::signal(SIGTERM, noteInterruption);
    SetConsoleCtrlHandler(noteFermeture, TRUE);
}

// Sharing lets a second run open the file, so the lock alone decides. OPEN_ALWAYS keeps the
// contents, leaving the holder's number readable. On false, autre says why.
bool verrouilleLaSortie(const std::filesystem::path& dossierDEtat, std::string& autre) {
    const std::filesystem::path chemin = dossierDEtat / "lock";
    // Kept open, and given to none of the conversions, until the run ends.
    HANDLE fichier = CreateFileW(chemin.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) {
        autre =
            "cannot open " + chemin.u8string() + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The lock covers a byte far past the number written at the start, so
    // that another run can read the number.
    OVERLAPPED ou{};
    // Windows keeps other processes from reading bytes under an exclusive lock, and allows a lock
    // past the end of the file.
    ou.Offset = 0x7FFFFFFF;
    // Fails at once instead of waiting for the other run. The lock goes with its process, so a
    // file left on disk does not by itself block a later run.
    if (!LockFileEx(fichier, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ou)) {
        char texte[32] = {};
        DWORD lu = 0;
        ReadFile(fichier, texte, sizeof texte - 1, &lu, nullptr);
        autre = "another run of pagesmith-site is writing it" +
                (lu > 0 ? " (process " + std::string(texte, lu) + ")" : std::string());
        CloseHandle(fichier);
        return false;
    }
    const std::string pid = std::to_string(GetCurrentProcessId());
    DWORD ecrit = 0;
    SetFilePointer(fichier, 0, nullptr, FILE_BEGIN);
    WriteFile(fichier, pid.data(), static_cast<DWORD>(pid.size()), &ecrit, nullptr);
    // Cuts what an earlier, longer number left: 678 written over 12345 would otherwise read 67845.
    SetEndOfFile(fichier);
    return true;
}

// Windows ends the conversions with the run's job.
void lieALaVieDuParent() {}

bool interrompu() {
    return interruption != 0;
}

bool erreurEstUnTerminal() {
    DWORD mode = 0;
    // The call succeeds only on a console, so a standard error sent to a file or pipe gives false.
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

unsigned nombreDeCoeurs() {
    const unsigned n = std::thread::hardware_concurrency();
    // The library returns 0 when it cannot tell.
    return n == 0 ? 1 : n;
}

unsigned filsPossibles(unsigned voulus) {
    return voulus;
}

void rendsLaMemoireLibre() {}

void prepareSortieStandard() {
    // In text mode each line feed would go out as a carriage return and a line feed.
    _setmode(_fileno(stdout), _O_BINARY);
}

bool estUnLienVersUnDossier(const std::filesystem::path& chemin) {
    // The C library's stat follows junctions and symbolic links alike.
    const DWORD attributs = GetFileAttributesW(chemin.wstring().c_str());
    // The invalid value has every bit set and would pass both tests below, so it is ruled out
    // first.
    return attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributs & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool estUnLienVersUnDossier(const std::filesystem::directory_entry& entree) {
    return estUnLienVersUnDossier(entree.path());
}

// False only when the file cannot be opened; a file shorter than taille gives true, with lus the
// bytes it had.
bool litLeDebut(const std::filesystem::path& chemin, char* octets, std::size_t taille,
                std::size_t& lus) {
    lus = 0;
    std::ifstream flux(chemin, std::ios::binary);
    if (!flux) {
        return false;
    }
    flux.read(octets, static_cast<std::streamsize>(taille));
    lus = static_cast<std::size_t>(flux.gcount());
    return true;
}

// A failed open leaves descripteur_ negative. _O_NOINHERIT keeps the file from the conversions,
// which are started with handle inheritance on.
FichierSysteme::FichierSysteme(const std::filesystem::path& chemin, Sens sens)
    : descripteur_(sens == Sens::lecture
                       ? _wopen(chemin.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT)
                       : _wopen(chemin.c_str(),
                                _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE)) {}

// The end of the file is a success with lus at 0; only an error gives false.
bool FichierSysteme::lit(char* octets, std::size_t taille, std::size_t& lus) {
    const int n = _read(descripteur_, octets, static_cast<unsigned>(taille));
    lus = n < 0 ? 0 : static_cast<std::size_t>(n);
    return n >= 0;
}

// _write may take fewer bytes than asked, so the rest is offered again. On false, part of the
// bytes may already be written.
bool FichierSysteme::ecrit(const char* octets, std::size_t taille) {
    while (taille > 0) {
        const int n = _write(descripteur_, octets, static_cast<unsigned>(taille));
        if (n <= 0) {
            if (n == 0) {
                // Writing nothing sets no error of its own, so it is given as a full disk.
                errno = ENOSPC;
            }
            return false;
        }
        octets += n;
        taille -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FichierSysteme::ferme() {
    if (descripteur_ < 0) {
        return true;
    }
    const int d = descripteur_;
    // Forgotten before the close, so a second call cannot close another file that has since
    // received the same number.
    descripteur_ = -1;
    return _close(d) == 0;
}

// By default Windows takes names that differ only in case for the same file.
bool sansCasse() {
    return true;
}

// The conversion's side of the variable that lanceConversion sets; null when it is not set or the
// file cannot be opened.
std::FILE* ouvreLeReleve() {
    // In UTF-16, so that any folder's name reaches the file.
    const wchar_t* chemin = _wgetenv(enLarge(variableDuReleve).c_str());
    return chemin == nullptr ? nullptr : _wfopen(chemin, L"wb");
}

std::FILE* ouvreLeTexteDuReleve() {
    return ouvreAPresDuReleve(suffixeDuTexte);
}

std::string nomDuReleve() {
    const wchar_t* chemin = _wgetenv(enLarge(variableDuReleve).c_str());
    return chemin == nullptr ? std::string() : std::filesystem::path(chemin).filename().string();
}

std::FILE* ouvreAPresDuReleve(const char* suffixe) {
    const wchar_t* chemin = _wgetenv(enLarge(variableDuReleve).c_str());
    // The suffix goes after the whole name, extension included.
    return chemin == nullptr ? nullptr
                             : _wfopen((std::wstring(chemin) + enLarge(suffixe)).c_str(), L"wb");
}

void montreLeRefusDUnGuide(const std::string& /*guide*/, const std::string& /*raison*/) {}

void montreLesLiensDUnGuide(
    const std::string& /*guide*/, std::size_t /*nombre*/,
    const std::vector<std::pair<std::string, std::size_t>>& /*versLesGuides*/) {}
