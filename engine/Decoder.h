#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>

#include <atomic>

struct AVFrame;
class WMedia;
// Both only travel through queued signals as pointers; the engine needs neither type's definition.
Q_DECLARE_OPAQUE_POINTER(AVFrame*)
Q_DECLARE_OPAQUE_POINTER(WMedia*)

// The playback engine. Until the decoding pipeline lands it has no playback run: it accepts
// the window's calls and reports nothing, as an engine does while no run is active.
class Decoder : public QObject
{
    Q_OBJECT
public:
    explicit Decoder(QObject* parent = nullptr);
    ~Decoder() override;

    void SetCourse(const QByteArray& lid, const QDir& folder, const QString& prefix);
    void Open(WMedia* entry);
    void Stop(bool quit);
    void Seek(int seconds, int flags);
    bool SetPlaying(int mode);
    void SetRate(double factor);
    void SetGain(double factor);
    void SetViewSize(int width, int height);

    int PendingOpens() const { return pendingOpens.load(); }
    double Rate() const { return rate.load(); }
    double Gain() const { return gain.load(); }
    int ViewWidth() const { return viewWidth.load(); }
    int ViewHeight() const { return viewHeight.load(); }

signals:
    void Started(WMedia* entry, int width, int height);
    void Downloading(int seconds);
    void Loading(double progress, const QString& text = QString());
    void Playing(int seconds, bool seeked = false);
    void Paint(AVFrame* frame);
    void Error(int code, int value = 0, const QString& text = QString());

private:
    std::atomic<bool> stop{true};
    std::atomic<int> pendingOpens{0};
    std::atomic<double> rate{1.0};
    std::atomic<double> gain{1.0};
    std::atomic<int> viewWidth{0};
    std::atomic<int> viewHeight{0};
    QByteArray lid;
    QDir folder;
};
