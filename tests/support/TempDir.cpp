/*
 * TempDir makes a folder of its own under the system's temporary path, with a random numeric name
 * and access for the owner only, and removes it with everything in it when it is destroyed. Write
 * and MakeDir put a file or a folder under it by the name joined with `*this /`, and return that
 * path for the test to use. ReadFile gives back a file's whole content as raw bytes, with no
 * newline translation.
 */
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// A name that no other folder has: creating it is what tells.
TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    // A clash with an existing folder makes create_directory return false, so another random
    // number is tried; only after 100 such failures does construction throw.
    for (int tries = 0; tries < 100; ++tries) {
        const auto dir =
            std::filesystem::temp_directory_path() / ("quilby-test-" + std::to_string(random() % 1000000000));
        std::error_code error;
        if (std::filesystem::create_directory(dir, error)) {
            // A failure to narrow the permissions goes into `error` and is ignored: the folder is
            // kept all the same.
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
            path_ = dir.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Errors are swallowed so that the destructor never throws, even when a test has already
    // removed or locked something inside.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string file = *this / name;
    // An existing file of that name is truncated; a failure to open or write it is not reported.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::string TempDir::MakeDir(const std::string& name) const {
    const std::string dir = *this / name;
    // This overload throws std::filesystem::filesystem_error on failure, and it creates any
    // missing parent folders in `name` as well.
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    // A file that cannot be opened yields an empty string rather than an error.
    content << in.rdbuf();
    return content.str();
}
