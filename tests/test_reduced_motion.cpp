// Whether the desktop asks for less motion: the environment's word first, then the desktop's
// own setting.

#include "reducedmotion.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One environment per row: the override variable, the desktop name, an optional kdeglobals, and
// the answer expected from desktopReducesMotion.
struct Case
{
    const char *what;
    // An empty value means the variable is unset, so the desktop alone decides.
    QByteArray forced;
    QByteArray desktop;
    // kdeglobals in the configuration folder; none when null.
    const char *kdeglobals;
    bool reduced;
};

// The override wins over the file either way, only a factor of exactly 0 counts as reduced, and
// KDE is found inside a colon-separated desktop list.
const Case Cases[] = {
    {"forced on", "1", "KDE", "[KDE]\nAnimationDurationFactor=1\n", true},
    {"forced off", "0", "KDE", "[KDE]\nAnimationDurationFactor=0\n", false},
    {"KDE at instant", "", "KDE", "[KDE]\nAnimationDurationFactor=0\n", true},
    {"KDE slowed", "", "KDE", "[KDE]\nAnimationDurationFactor=0.5\n", false},
    {"KDE as installed", "", "KDE", nullptr, false},
    {"KDE among others", "", "X-Generic:KDE", "[KDE]\nAnimationDurationFactor=0\n", true},
    {"another desktop", "", "XFCE", "[KDE]\nAnimationDurationFactor=0\n", false},
    {"no desktop", "", "", nullptr, false},
};

TEST(ReducedMotion, FollowsTheEnvironmentThenTheDesktop)
{
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.what);
        // A fresh config folder per row, named through XDG_CONFIG_HOME, so no row reads another
        // row's kdeglobals or the user's own.
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        if (c.kdeglobals) {
            QFile file(config.filePath("kdeglobals"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.kdeglobals);
        }
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        if (c.forced.isEmpty())
            qunsetenv("NAMECARD_REDUCED_MOTION");
        else
            qputenv("NAMECARD_REDUCED_MOTION", c.forced);
        EXPECT_EQ(widgets::desktopReducesMotion(), c.reduced);
    }
}

} // namespace
