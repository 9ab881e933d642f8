// Every menu command with a registered window, one after the other, on the main window over
// simulated units at the "All operations" level: the command opens its window (or a modal
// dialog, answered here by closing it), events run a moment, the window is closed again.
// Catches crashes and hangs of the windows as the program registers them, and windows that
// stay behind after their close.
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QTimer>

#include "SimMainRig.h"
#include "shell/app/WindowRegistration.h"
#include "shell/ui/TFileDialog.h"
#include "shell/ui/TPrint.h"

namespace {

// Closes every modal dialog and popup menu as soon as the event loop (or a nested one) runs.
class ModalCloser {
public:
    ModalCloser() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { closeOne(); });
        timer_.start();
    }
    int closed = 0;
    QStringList names;

private:
    void closeOne() {
        if (QWidget* p = QApplication::activePopupWidget()) {
            p->close();
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return;
        ++closed;
        names << QString::fromLatin1(m->metaObject()->className());
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    }
    QTimer timer_;
};

// Runs events for ms, deferred deletes included.
void runEvents(int ms) {
    waitFor(
        [] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return false;
        },
        ms);
}

QSet<QWidget*> visibleTopLevels(QWidget* main) {
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible()) out.insert(w);
    return out;
}

}  // namespace

TEST(MenuSmoke, EveryRegisteredWindowOpensAndClosesCleanly) {
    SimMainRig rig(2);
    RegisterProgramWindows();
    const std::vector<int> tags = TMain::RegisteredTags();
    ASSERT_GT(tags.size(), 40u);  // the program registers dozens of windows
    rig.messages.setAnswer(TMsge::IDNO);
    TFileDialog::Hook = [](const TFileDialog::Request&) { return QString(); };
    TPrint::Hook = [](const QString&) { return QString(); };
    // The debug menu shown, as its users have it.
    IniFile(home::file("Forms.zin")).writeBool("Main", "MainMenu_Debug", true);
    rig.start(0);
    DBase->UserLevel = 1;
    QMdiArea* mdi = rig.main->ClientArea();
    ModalCloser closer;

    QStringList notInMenu, failures;
    int opened = 0;
    for (int tag : tags) {
        // Program > New makes the program windows registered under 30100.
        const int menuTag = tag == 30100 ? 3010 : tag;
        QAction* item = rig.main->ActionByTag(menuTag);
        if (!item) {
            notInMenu << QString::number(tag);
            continue;
        }
        SCOPED_TRACE("Tag " + std::to_string(tag));
        EXPECT_TRUE(item->isEnabled());
        const int subsBefore = int(mdi->subWindowList().size());
        const QSet<QWidget*> topBefore = visibleTopLevels(rig.main.get());
        const int modalsBefore = closer.closed;
        item->trigger();
        if (tag == 30100) {
            // Program shows its popup; New is its first item.
            QMenu* popup = rig.main->PopupMenu();
            ASSERT_FALSE(popup->actions().isEmpty());
            popup->actions().first()->trigger();
            popup->close();
        }
        runEvents(150);

        QList<QMdiSubWindow*> newSubs;
        for (QMdiSubWindow* s : mdi->subWindowList())
            if (s->isVisible()) newSubs << s;
        QSet<QWidget*> newTops = visibleTopLevels(rig.main.get()) - topBefore;
        const bool shown = int(mdi->subWindowList().size()) > subsBefore || !newTops.isEmpty() ||
                           closer.closed > modalsBefore;
        if (!shown) failures << QString("Tag %1 opened no window").arg(tag);
        opened += shown;

        for (QMdiSubWindow* s : mdi->subWindowList()) s->close();
        for (QWidget* w : newTops) w->close();
        const bool clean = waitFor(
            [&] {
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return mdi->subWindowList().isEmpty() &&
                       (visibleTopLevels(rig.main.get()) - topBefore).isEmpty() &&
                       !QApplication::activeModalWidget();
            },
            3000);
        if (!clean) {
            QStringList left;
            for (QMdiSubWindow* s : mdi->subWindowList())
                left << QString::fromLatin1(s->widget() ? s->widget()->metaObject()->className()
                                                        : s->metaObject()->className());
            for (QWidget* w : visibleTopLevels(rig.main.get()) - topBefore)
                left << QString::fromLatin1(w->metaObject()->className());
            failures << QString("Tag %1 left windows behind: %2").arg(tag).arg(left.join(", "));
            // The next command starts from an empty client area all the same.
            for (QMdiSubWindow* s : mdi->subWindowList()) delete s;
        }
    }
    TFileDialog::Hook = nullptr;
    TPrint::Hook = nullptr;
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    EXPECT_GT(opened, 40);
    // Every registered window is reached from the menu, except the windows opened by other
    // windows (a note of which, for whoever reads the log).
    std::printf(
        "menu smoke: %d windows opened, %lld modal dialogs closed (%s); not in the "
        "menu: %s\n",
        opened, static_cast<long long>(closer.closed), qPrintable(closer.names.join(",")),
        qPrintable(notInMenu.join(",")));
}
