// The program beside modules that another version of it left behind (see stalemodule.cpp): each
// is refused with one line, and the program does without it as it does without a missing module.
// This test is built into a folder of its own, beside those modules.

#include "backgroundmusic.h"
#include "cardactions.h"
#include "drawingboard.h"
#include "moduleentry.h"
#include "privatemodule.h"
#include "soundmodule.h"
#include "soundmodules.h"
#include "webviewmodule.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryFile>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whatever is written to stderr while it lives goes to a file of its own.
class StderrCapture
{
public:
    StderrCapture()
    {
        EXPECT_TRUE(m_file.open());
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    QStringList lines()
    {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

QString versionLine(const char *module, std::uint32_t version)
{
    return QStringLiteral("namecard: the module %1 is left out (made for module version %2, this "
                          "program uses %3)")
        .arg(QLatin1String(module))
        .arg(version)
        .arg(ModuleEntry::CurrentAbiVersion);
}

struct EntryCase
{
    const char *module;
    const char *kind;
    bool accepted;
    QString line;
};

TEST(StaleModules, OnlyAnEntryOfThisVersionAndOfTheKindAskedForIsTaken)
{
    const EntryCase cases[] = {
        {"namecard_sound", AudioModule::Kind, false,
            versionLine("namecard_sound", ModuleEntry::CurrentAbiVersion + 1)},
        {"namecard_synth", SynthModule::Kind, false,
            versionLine("namecard_synth", ModuleEntry::CurrentAbiVersion - 1)},
        {"namecard_web", WebViewModule::Kind, false,
            versionLine("namecard_web", ModuleEntry::CurrentAbiVersion + 1)},
        {"namecard_other", WebViewModule::Kind, false,
            "namecard: the module namecard_other is left out (it is not the web view module)"},
        {"namecard_old", AudioModule::Kind, false,
            "namecard: the module namecard_old is left out (made for another version: it has no "
            "namecard_module_entry)"},
        // Of this version and of the kind asked for: taken, and nothing said.
        {"namecard_other", AudioModule::Kind, true, {}},
        // Missing altogether: nothing is said here; the feature says what it does without it.
        {"namecard_missing", AudioModule::Kind, false, {}},
    };
    for (const EntryCase &test : cases) {
        SCOPED_TRACE(std::string(test.module) + " as " + test.kind);
        StderrCapture capture;
        const void *interface = sys::privateModuleInterface<ModuleEntry>(test.module, test.kind);
        EXPECT_EQ(interface != nullptr, test.accepted);
        EXPECT_EQ(capture.lines(), test.line.isEmpty() ? QStringList() : QStringList(test.line));
    }
}

TEST(StaleModules, TheTuneGoesWithoutThemAsWithoutMissingOnesAndSaysSoOnce)
{
    StderrCapture capture;
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(audioModule(), nullptr);
        EXPECT_EQ(openAudioOutput(), nullptr);
        EXPECT_EQ(synthModule(), nullptr);
        EXPECT_TRUE(
            BackgroundMusic::renderOffline("MThd", BackgroundMusic::defaultSoundFont()).empty());
    }
    EXPECT_EQ(capture.lines(),
        QStringList({versionLine("namecard_sound", ModuleEntry::CurrentAbiVersion + 1),
            versionLine("namecard_synth", ModuleEntry::CurrentAbiVersion - 1)}));

    // The player then stays quiet as it does without a sound module: no output to open.
    const QString anyFile = QCoreApplication::applicationFilePath();
    BackgroundMusic music("MThd", anyFile);
    music.start();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return capture.lines().contains("namecard: background music is off (no audio output)");
    }));
}

class StaleWebModuleWindow : public WindowFixture
{
};

TEST_F(StaleWebModuleWindow, HasNoWebViewAndCopiesTheCard)
{
    StderrCapture capture;
    makeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return capture.lines().contains("namecard: the web view is off (its module is missing)");
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->webView(), nullptr);
    EXPECT_EQ(card().组合框1->count(), 4);
    EXPECT_TRUE(card().显示画板->isVisible());

    // Ctrl+C, wherever the focus is, has only the card to copy.
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    window->cardActions()->copyCard();
    ASSERT_TRUE(clipboard->mimeData()->hasImage());
    EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32),
        card().显示画板->image().convertToFormat(QImage::Format_RGB32));
}

} // namespace
