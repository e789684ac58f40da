/*
 * Composes the tune, encodes it as a Standard MIDI File that ends at EndTick, and writes it under
 * a fixed name into the folder given as the only argument.
 */
#include "composition.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tune <output-dir>\n");
        return 2;
    }

    const std::vector<std::uint8_t> bytes
        = Tune::compose().toStandardMidiFile(Tune::TicksPerQuarter, Tune::EndTick);

    const std::filesystem::path path = std::filesystem::path(argv[1]) / u8"背景曲.mid";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Stream errors persist, so this single check after close also catches a failed open, write or
    // flush.
    if (!out) {
        std::fprintf(stderr, "make_tune: cannot write %s\n", path.string().c_str());
        return 1;
    }
    return 0;
}
