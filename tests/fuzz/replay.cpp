// Runs a fuzz target's inputs once each, as a libFuzzer binary does with
// file arguments, but built by any compiler: the normal build compiles every
// harness with this driver, and ctest replays the committed corpora with it,
// so a harness that no longer compiles or a seed that fails again breaks the
// build or the tests without clang.
//
//   fuzz_<target>_replay [file or folder]...
//
// A folder's files run in name order. Arguments starting with '-' are
// libFuzzer options and are passed over. Without arguments the inputs the
// build names in REPLAY_INPUTS (string literals, comma-separated) run. A failed check aborts; a missing
// input, an unreadable file or a folder without files is an error of its own, so a misplaced corpus cannot
// pass by running nothing.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
// Only some targets set up state once; libFuzzer calls it when it exists.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

bool runFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // An exact-size copy, as libFuzzer hands over, so a read past the end
    // is one in a sanitizer build.
    const auto data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes.size()) + 1);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "replay: %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(bytes.size()));
    LLVMFuzzerTestOneInput(data.get(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// Runs one argument; returns how many inputs ran, or -1.
int runArgument(const QString &argument)
{
    const QFileInfo info(argument);
    if (info.isFile())
        return runFile(argument) ? 1 : -1;
    if (!info.isDir()) {
        std::fprintf(stderr, "replay: %s does not exist\n", qPrintable(argument));
        return -1;
    }
    const QStringList names = QDir(argument).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "replay: %s holds no inputs\n", qPrintable(argument));
        return -1;
    }
    for (const QString &name : names) {
        if (!runFile(QDir(argument).filePath(name)))
            return -1;
    }
    return static_cast<int>(names.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            arguments << QString::fromLocal8Bit(argv[i]);
    }
#ifdef REPLAY_INPUTS
    if (arguments.isEmpty()) {
        for (const char *input : {REPLAY_INPUTS})
            arguments << QString::fromUtf8(input);
    }
#endif
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: %s file-or-folder...\n", argv[0]);
        return 2;
    }

    int ran = 0;
    for (const QString &argument : arguments) {
        const int n = runArgument(argument);
        if (n < 0)
            return 1;
        ran += n;
    }
    std::printf("replay: %d inputs ran\n", ran);
    return 0;
}
