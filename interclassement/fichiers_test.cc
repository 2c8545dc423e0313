// The causes the merge programs give for a failed file operation, and the test
// that refuses an output name leading to an input.

#include "interclassement/fichiers.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/latin1.h"

// The name that echec puts at the head of its messages, which each merge
// program gives.
const char* const nomProgramme = "fichiers_test";

namespace {

namespace fs = std::filesystem;

TEST(raisonEchec, NamesEachCauseInFrench) {
    const struct {
        int numero;
        std::string raison;
    } cases[] = {
        {0, "cause inconnue"},
        {ENOENT, "fichier inexistant"},
        {EACCES, "permission refusée"_latin1},
        {EPERM, "permission refusée"_latin1},
        {EISDIR, "c'est un répertoire"_latin1},
        {ENOTDIR, "un élément du chemin n'est pas un répertoire"_latin1},
        {ELOOP, "trop de liens symboliques"},
        {ENAMETOOLONG, "nom trop long"},
        {EROFS, "système de fichiers en lecture seule"_latin1},
        {ENOSPC, "plus de place sur le disque"},
        {EDQUOT, "quota disque dépassé"_latin1},
        {EMFILE, "trop de fichiers ouverts"},
        {ENFILE, "trop de fichiers ouverts"},
        {ETXTBSY, "fichier en cours d'utilisation"},
        {EIO, "erreur d'entrée-sortie"_latin1},
        {ENOMEM, "mémoire insuffisante"_latin1},
        {EFBIG, "fichier trop grand"},
        {EOVERFLOW, "fichier trop grand pour ce programme"},
        {EINVAL, "opération impossible sur ce fichier"_latin1},
        {ENXIO, "périphérique absent"_latin1},
        {ENODEV, "périphérique absent"_latin1},
        {EBUSY, "fichier occupé"_latin1},
        {EINTR, "opération interrompue"_latin1},
        {EPIPE, "tube fermé par son lecteur"_latin1},
        {ESTALE, "fichier distant inaccessible"},
        {ETIMEDOUT, "fichier distant inaccessible"},
        {ENOEXEC, std::string("erreur système "_latin1) + std::to_string(ENOEXEC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(c.raison, raisonEchec(c.numero));
    }
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return static_cast<bool>(file);
}

// Makes the test's process a mount namespace of its own, whose mounts no other
// process sees: root may make one at once, another user inside a user
// namespace of its own, where it is root. False where the system allows
// neither.
bool ownMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeFile("/proc/self/setgroups", "deny") ||
            !writeFile("/proc/self/uid_map", "0 " + uid + " 1") || !writeFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Two fresh tmpfs file systems, a/ and b/ in a temporary directory, unmounted
// and removed when the object goes. Each numbers its files from the start, so
// the first file made on one has the inode number of the first file made on
// the other: only their devices tell them apart.
class TwoFileSystems {
public:
    TwoFileSystems() {
        std::string pattern = (fs::temp_directory_path() / "echec-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        top_ = pattern;
        for (const char* name : {"a", "b"}) {
            fs::create_directory(top_ / name);
            if (::mount("tmpfs", (top_ / name).c_str(), "tmpfs", 0, nullptr) != 0) return;
            mounted_.push_back(top_ / name);
        }
    }
    ~TwoFileSystems() {
        for (const auto& point : mounted_) ::umount2(point.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!top_.empty()) fs::remove_all(top_, ignored);
    }
    TwoFileSystems(const TwoFileSystems&) = delete;
    TwoFileSystems& operator=(const TwoFileSystems&) = delete;

    bool ready() const { return mounted_.size() == 2; }
    fs::path a() const { return top_ / "a"; }
    fs::path b() const { return top_ / "b"; }

private:
    fs::path top_;
    std::vector<fs::path> mounted_;
};

ino_t inode(const fs::path& path) {
    struct stat etat {};
    return ::stat(path.c_str(), &etat) == 0 ? etat.st_ino : 0;
}

// An input on one file system and an output on another, the two files with
// one inode number: the output does not lead to the input, and must not be
// refused as if it did. Beside them, a hard link shows the same file found
// under two names.
TEST(memeFichier, FilesOfTwoFileSystemsWithOneInodeNumberAreTwo) {
    if (!ownMountNamespace())
        GTEST_SKIP() << "no mount namespace of the test's own here (neither root nor a user namespace)";
    const TwoFileSystems systems;
    ASSERT_TRUE(systems.ready()) << "tmpfs cannot be mounted here";
    std::ofstream(systems.a() / "triFus.f1") << "1 a\n";
    std::ofstream(systems.b() / "triFus.f3") << "";
    fs::create_hard_link(systems.a() / "triFus.f1", systems.a() / "lien");

    EXPECT_TRUE(memeFichier((systems.a() / "lien").string(), (systems.a() / "triFus.f1").string()));
    if (inode(systems.a() / "triFus.f1") != inode(systems.b() / "triFus.f3"))
        GTEST_SKIP() << "this system numbers the files of all its tmpfs file systems together";
    EXPECT_FALSE(memeFichier((systems.b() / "triFus.f3").string(), (systems.a() / "triFus.f1").string()));
}

}  // namespace
