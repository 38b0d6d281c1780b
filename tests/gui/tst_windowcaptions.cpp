// Captions as a real window manager shows them: openbox on an Xvfb display of
// the test's own, started by tests/scripts/window-manager.sh. What it shows
// is read back from the X server.
#include "core/app/programsettings.h"
#include "gui/app/screen.h"
#include "support/missingcomponent.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 0, so the server creates the atom if it does not exist yet.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    // A failed request gives XCB_ATOM_NONE, and the reply is freed only when there is one.
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The caption the window manager shows on the window, once it has set one.
std::optional<QString> shownCaption(const QWidget &window)
{
    // Off X11, or before the window has a native window, there is nothing to read yet.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || window.internalWinId() == 0)
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t visibleName = atomNamed(connection, "_NET_WM_VISIBLE_NAME");
    const xcb_atom_t utf8 = atomNamed(connection, "UTF8_STRING");
    // Reads at most 1024 units of 32 bits from offset 0 of the window's visible-name property,
    // asking for type UTF8_STRING.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, xcb_window_t(window.internalWinId()), visibleName, utf8, 0, 1024),
        nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<QString> caption;
    // A missing property or one of another type leaves the result empty, so the caller keeps
    // waiting.
    if (reply->type == utf8)
        caption = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                    xcb_get_property_value_length(reply));
    std::free(reply);
    return caption;
}

} // namespace

class TestWindowCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void captionAsShown_data();
    void captionAsShown();
};

void TestWindowCaptions::initTestCase()
{
    // Without a window manager the whole test case is skipped.
    SKIP_WITHOUT_WINDOW_MANAGER();
    // Named as the program names itself.
    setProgramNames();
}

void TestWindowCaptions::captionAsShown_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a title alone") << u"Graphics Locations"_s << u"Graphics Locations"_s;
    // The blank caption constant must come back unchanged.
    QTest::newRow("blank") << QString::fromUtf16(kBlankCaption) << QString::fromUtf16(kBlankCaption);
}

void TestWindowCaptions::captionAsShown()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);

    QWidget window;
    window.setWindowTitle(title);
    window.resize(200, 100);
    window.show();
    // Polls for up to 20 seconds until the window manager has set the property, then reads it once
    // more to compare.
    QTRY_VERIFY_WITH_TIMEOUT(shownCaption(window).has_value(), 20000);
    QCOMPARE(*shownCaption(window), shown);
}

QTEST_MAIN(TestWindowCaptions)
#include "tst_windowcaptions.moc"
