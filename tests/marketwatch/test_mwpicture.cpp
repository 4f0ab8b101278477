// The picture of two market watches on the tabs of one frame, made by the picture tool as a
// dealer reaches that state: a logon typed into the logon window, then a second watch.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

TEST(MarketWatchPicture, ThePictureToolShowsMW1AndASecondWatchOnTwoTabs) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORTCO_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZORTCO_SCREENSHOT_LOGON", "25 M0001 Deal@025");
    const QString picture = home.path() + "/watches.png";
    QProcess shot;
    shot.setProcessEnvironment(env);
    shot.start(ZORTCO_SCREENSHOT_PATH, {"watches", picture});
    ASSERT_TRUE(shot.waitForFinished(180000));
    const std::string err = shot.readAllStandardError().toStdString();
    EXPECT_EQ(shot.exitCode(), 0) << err;
    // Neither watch was refused, and the logon no longer passes over the market watch.
    EXPECT_EQ(err.find("Maximum Number of Panes"), std::string::npos) << err;
    EXPECT_EQ(err.find("not available in this version"), std::string::npos) << err;
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 600);
}
