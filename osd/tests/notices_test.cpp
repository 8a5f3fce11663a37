// The notices' words and how long each stays on screen.

#include <gtest/gtest.h>

#include <string>

#include "osd/notices.h"

namespace {

TEST(NoticeTexts, SayWhatTheKeyOrCommandDid) {
  // The result is held as a std::string so that EXPECT_EQ compares characters; with two char
  // pointers, as for kHintText, it would compare addresses.
  struct Case {
    std::string got;
    const char* expected;
  };
  const Case cases[] = {
      {SpeedNotice(1), "slowest"},
      {SpeedNotice(2), "speed 2 of 4"},
      {SpeedNotice(3), "speed 3 of 4"},
      {SpeedNotice(4), "fastest"},
      {PauseNotice(true), "paused"},
      {PauseNotice(false), "going on"},
      {AutopilotNotice(true), "autopilot on"},
      {AutopilotNotice(false), "autopilot off"},
      {ScreenshotNotice(true, "/home/u/Pictures/Zoomscape/zoomscape-20270102-200000.png"),
       "screenshot saved\n/home/u/Pictures/Zoomscape/zoomscape-20270102-200000.png"},
      {ScreenshotNotice(false, "no frame on screen"), "no screenshot: no frame on screen"},
      {SettingsNotice(true, "/home/u/.config/zoomscape/zoomscape.config"),
       "settings saved\n/home/u/.config/zoomscape/zoomscape.config"},
      {SettingsNotice(false, "Permission denied"), "settings not saved: Permission denied"},
      {MenuNotice(true), "menu on"},
      {MenuNotice(false), "menu off\nclick the top-left corner to turn it on"},
      {kHintText, "right click: menu \xC2\xB7 F1: keys"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Notices, StayASecondAndAHalfFadingInTheirLastTenthsAndANewOneReplacesTheOld) {
  Notices notices;
  // A new object has no text and an empty span from 0 to 0, so even time 0 shows nothing.
  EXPECT_FALSE(notices.Showing(0.0));
  EXPECT_EQ(notices.Text(0.0), "");
  notices.Show("paused", 10.0);
  struct Case {
    double at;
    bool showing;
    float opacity;
  };
  // 1.5 s on screen, the last 0.3 s fading.
  const Case cases[] = {{9.99, false, 0.0f}, {10.0, true, 1.0f},  {11.0, true, 1.0f},
                        {11.2, true, 1.0f},  {11.35, true, 0.5f}, {11.499, true, 0.0033f},
                        {11.5, false, 0.0f}, {20.0, false, 0.0f}};
  // The start belongs to the span and the end does not: 10.0 shows, 11.5 no longer does. At 11.35,
  // 0.15 s of the 0.3 s fade are left, which gives 0.5; at 11.499, 0.001 / 0.3 gives 0.0033. The
  // tolerance absorbs rounding in these differences.
  for (const Case& c : cases) {
    EXPECT_EQ(notices.Showing(c.at), c.showing) << "at " << c.at;
    EXPECT_EQ(notices.Text(c.at), c.showing ? "paused" : "") << "at " << c.at;
    EXPECT_NEAR(notices.Opacity(c.at), c.opacity, 0.001f) << "at " << c.at;
  }
  // The first notice would have ended at 11.5, so text at 12.4 proves that the new one brought its
  // own span, up to 12.5.
  notices.Show("going on", 11.0);
  EXPECT_EQ(notices.Text(11.2), "going on");
  EXPECT_EQ(notices.Text(12.4), "going on");
  // The start may lie before that of the notice it replaces, since Show compares no times.
  notices.Show(kHintText, 0.0, kHintSeconds);
  EXPECT_TRUE(notices.Showing(5.9));
  EXPECT_FALSE(notices.Showing(6.0));
  notices.Clear();
  // 1.0 lies inside the hint's six seconds, so only Clear can make this false.
  EXPECT_FALSE(notices.Showing(1.0));
}

}  // namespace
