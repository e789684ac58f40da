// Feeds bytes through the path an avatar file takes to the card: the bounded decode and the
// stretch into the avatar box. Built with libFuzzer, AddressSanitizer and UBSan (scripts/fuzz.sh).

#include "picture.h"

#include <QCoreApplication>
#include <QSize>
#include <cstdint>
#include <cstdlib>

namespace {
void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) { }
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's readers report every broken file; thousands of lines a second say nothing here.
    qInstallMessageHandler(ignoreMessages);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QSize box(90, 90);
    const Picture avatar = imaging::loadPicture(bytes, box);
    if (!avatar.isNull() && avatar.image().size() != box)
        std::abort(); // Whatever is drawn fills the box exactly.
    return 0;
}
