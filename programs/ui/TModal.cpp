/*
 * Runs modal dialogs and makes alarm players, each through a static function that can be replaced.
 * While Hook or Factory is empty, exec() and EffectSound do the work.
 */
#include "programs/ui/TModal.h"

#include <QDialog>
#include <QSoundEffect>
#include <QUrl>

std::function<int(QDialog*)> TModal::Hook;
std::function<std::unique_ptr<TAlarmSound>()> TAlarmSound::Factory;

int TModal::Run(QDialog* dialog) {
    if (Hook) return Hook(dialog);
    return dialog->exec();
}

namespace {
class EffectSound : public TAlarmSound {
public:
    void Play(const QString& file) override {
        effect_.setSource(QUrl::fromLocalFile(file));
        // Repeats until Stop is called or the player is destroyed.
        effect_.setLoopCount(QSoundEffect::Infinite);
        effect_.play();
    }
    void Stop() override { effect_.stop(); }

private:
    QSoundEffect effect_;
};
}  // namespace

std::unique_ptr<TAlarmSound> TAlarmSound::Make() {
    if (Factory) return Factory();
    return std::make_unique<EffectSound>();
}
