// Runs a fuzz target over files, or over every file in the given folders, the
// way libFuzzer would run them, so the seed corpus is a regression test in a
// build without libFuzzer. A failed property aborts the program.
//
//   <target>_replay PATH...             run each file (folders: their files)
//   <target>_replay --write-seeds DIR   write the target's seeds as DIR/seed-N

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "fuzztarget.h"

namespace fs = std::filesystem;

namespace {

int WriteSeeds(const fs::path &dir)
{
    fs::create_directories(dir);
    const std::vector<std::string> seeds = FuzzSeeds();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        if (!out) {
            std::cerr << "cannot write to " << dir << '\n';
            return 1;
        }
    }
    std::cout << seeds.size() << " seeds written to " << dir << '\n';
    return 0;
}

void RunFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A copy of exactly the input's size, so ASan sees a read past its end.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") return WriteSeeds(argv[2]);
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " PATH... | --write-seeds DIR\n";
        return 2;
    }

    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        if (fs::is_directory(path)) {
            for (const auto &entry : fs::directory_iterator(path)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else if (fs::is_regular_file(path)) {
            files.push_back(path);
        } else {
            std::cerr << "no such file or folder: " << path << '\n';
            return 2;
        }
    }
    // An empty corpus would pass without testing anything.
    if (files.empty()) {
        std::cerr << "no inputs found\n";
        return 2;
    }
    std::sort(files.begin(), files.end());
    for (const auto &file : files) RunFile(file);
    std::cout << files.size() << " inputs replayed\n";
    return 0;
}
