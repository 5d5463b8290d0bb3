#pragma once
// Playback of the short timing sounds. The window only names a sound file; how it is played is
// behind this interface, so tests run without an audio device.

#include <QHash>
#include <QString>

#include <memory>

class QSoundEffect;

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Loads the file ahead of time, so the first impulse is heard without delay.
    virtual void preload(const QString &path) = 0;
    // Starts playing and returns at once.
    virtual void play(const QString &path) = 0;
};

// Plays through QSoundEffect; one effect per file, created on first use.
class QSoundEffectPlayer : public SoundPlayer
{
public:
    QSoundEffectPlayer();
    ~QSoundEffectPlayer() override;

    void preload(const QString &path) override;
    void play(const QString &path) override;

private:
    QSoundEffect *effect(const QString &path);

    QHash<QString, std::shared_ptr<QSoundEffect>> m_effects;
};
