#pragma once

#include "library/WPane.h"

#include <QMap>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class SDownloads;
class WSlider;

// The page on which every preference is edited. Each control shows its key's value when the page is built
// and stores the key the moment it changes; the window of the download list is applied from here.
class SSettings : public WPane
{
    Q_OBJECT
public:
    explicit SSettings(SDownloads* downloads, QWidget* parent = nullptr);

    void InitGeneral(QFormLayout* form);
    void InitNight(QFormLayout* form);
    void InitNetwork(QFormLayout* form);
    void InitVideo(QFormLayout* form);
    void InitAudio(QFormLayout* form);
    void InitKeys(QFormLayout* form);
    void InitActions(QFormLayout* form);

    // What a restart runs: this program unless a test names another.
    void SetProgram(const QString& path) { program = path; }

    int NightFrom() const { return nightFrom; }
    QComboBox* Language() const { return language; }
    QComboBox* From() const { return fromList; }
    QComboBox* Till() const { return tillList; }
    // The download list's storage limit; each item's data is its number of gigabytes, 0 for "Off".
    QComboBox* StorageLimit() const { return limitList; }
    WSlider* Buffer() const { return buffer; }
    QLabel* BufferLabel() const { return bufferLabel; }
    QButtonGroup* Quality() const { return quality; }
    QComboBox* Device() const { return device; }
    QComboBox* SampleType() const { return sampleType; }
    QComboBox* SampleRate() const { return sampleRate; }
    // The check box of a key ("pcont", "ppause", "vlow", "vgpu", "amono", "aamp").
    QCheckBox* Check(const QString& key) const { return checks.value(key); }
    QPushButton* ResetButton() const { return resetButton; }
    BButton* HelpButton() const { return helpButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The amplification changed; the engine hears it at its next volume change.
    void AmplifyChanged(int aamp);
    // The read-ahead was stored; the engine's fetch uses it at its next wait.
    void CacheChanged(int pcache);

private:
    QLabel* section(QFormLayout* form, const QString& text, bool first = false);
    QCheckBox* checkBox(QFormLayout* form, const QString& text, const QString& key);
    QComboBox* comboBox();
    void fromChanged(const QString& text);
    void initStorageLimit();
    void restart();

    int nightFrom = -1;
    SDownloads* downloads;
    QString program;

    BButton* helpButton;
    QComboBox* language = nullptr;
    QComboBox* fromList = nullptr;
    QComboBox* tillList = nullptr;
    QComboBox* limitList = nullptr;
    WSlider* buffer = nullptr;
    QLabel* bufferLabel = nullptr;
    QButtonGroup* quality = nullptr;
    QComboBox* device = nullptr;
    QComboBox* sampleType = nullptr;
    QComboBox* sampleRate = nullptr;
    QPushButton* resetButton = nullptr;
    QMap<QString, QCheckBox*> checks;
};
