/*
 * Keeps one QSoundEffect per path string, created by whichever of preload and play asks first, and
 * reuses it for later plays.
 */
#include "ui/shell/soundplayer.h"

#include <QSoundEffect>
#include <QUrl>

QSoundEffectPlayer::QSoundEffectPlayer() = default;
QSoundEffectPlayer::~QSoundEffectPlayer() = default;

QSoundEffect *QSoundEffectPlayer::effect(const QString &path)
{
    // An unknown path inserts a null pointer here, which the branch below fills.
    auto &slot = m_effects[path];
    if (!slot) {
        slot = std::make_shared<QSoundEffect>();
        slot->setSource(QUrl::fromLocalFile(path));
    }
    return slot.get();
}

void QSoundEffectPlayer::preload(const QString &path)
{
    effect(path);
}

void QSoundEffectPlayer::play(const QString &path)
{
    effect(path)->play();
}
