#include "settings/SSettings.h"

#include "BuildProfile.h"
#include "app/Service.h"
#include "downloads/DownloadQueue.h"
#include "downloads/DownloadRules.h"
#include "downloads/SDownloads.h"
#include "engine/Player.h"
#include "player/WSlider.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

namespace {
constexpr int lastFromHour = 23;
constexpr int bufferLabelWidth = 70;
// The page offers one less than the stored maximum, as the store's clamp allows 100.
constexpr int largestBuffer = 99;
const char* const sampleTypes[] = {"Auto", "Float", "Int16", "Int32", "UInt8"};
const char* const sampleRates[] = {"Auto",  "48000", "44100", "32000", "24000",
                                   "22050", "16000", "12000", "11025", "8000"};
const char* const defaultDevice = "Default Output Device";

// The record's field behind each check box; stored as 0 or 1 whether the field is a flag or a number.
bool flag(const Settings& s, const QString& key)
{
    if (key == QLatin1String("pcont")) return s.pcont;
    if (key == QLatin1String("ppause")) return s.ppause;
    if (key == QLatin1String("vlow")) return s.vlow;
    if (key == QLatin1String("vgpu")) return s.vgpu;
    if (key == QLatin1String("amono")) return s.amono != 0;
    return s.aamp != 0;
}

void setFlag(Settings& s, const QString& key, bool on)
{
    if (key == QLatin1String("pcont")) s.pcont = on;
    if (key == QLatin1String("ppause")) s.ppause = on;
    if (key == QLatin1String("vlow")) s.vlow = on;
    if (key == QLatin1String("vgpu")) s.vgpu = on;
    if (key == QLatin1String("amono")) s.amono = on ? 1 : 0;
    if (key == QLatin1String("aamp")) s.aamp = on ? 1 : 0;
}

QString bufferText(int value)
{
    return SSettings::tr("Buffer") + QLatin1Char(' ') + QString::number(value) + QStringLiteral("MB");
}
} // namespace

SSettings::SSettings(SDownloads* downloadList, QWidget* parent) : WPane(parent), downloads(downloadList)
{
    Title()->setText(tr("Settings"));
    helpButton = new BButton(QStringLiteral("help"), tr("Settings Help"), 18, 30);
    rowLayout->addWidget(helpButton);
    connect(helpButton, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(Service::HelpUrl(QStringLiteral("setting")))); });

    auto* form = new QFormLayout(Content());
    form->setContentsMargins(15, 15, 15, 15);
    form->setHorizontalSpacing(15);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A row whose label and field do not fit side by side in a language puts the field under its label.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    InitGeneral(form);
    InitNight(form);
    InitNetwork(form);
    InitVideo(form);
    InitAudio(form);
    InitKeys(form);
    InitActions(form);
}

QLabel* SSettings::section(QFormLayout* form, const QString& text, bool first)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("sect"));
    label->setContentsMargins(0, first ? 0 : 15, 0, 5);
    form->addRow(label);
    return label;
}

QCheckBox* SSettings::checkBox(QFormLayout* form, const QString& text, const QString& key)
{
    auto* box = new QCheckBox(text);
    box->setChecked(flag(Settings::get(), key));
    connect(box, &QCheckBox::clicked, this, [key](bool on) {
        Settings& settings = Settings::get();
        setFlag(settings, key, on);
        settings.SaveInt(key, on ? 1 : 0);
    });
    form->addRow(box);
    checks.insert(key, box);
    return box;
}

QComboBox* SSettings::comboBox()
{
    auto* list = new QComboBox;
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A long item (a sound device's name) or a long label in another language must not widen the page past
    // the panel, which does not scroll sideways: the list takes the width left and elides what is longer.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(6);
    // The wheel neither focuses a list nor changes it: see eventFilter.
    list->setFocusPolicy(Qt::StrongFocus);
    list->installEventFilter(this);
    return list;
}

bool SSettings::eventFilter(QObject* watched, QEvent* event)
{
    // Scrolling the page with the wheel must not change the setting that happens to pass under the pointer
    // (in the mirrored layout the lists sit where the labels are in the other): a list or slider takes the
    // wheel only once it has been chosen with a click or Tab; otherwise the page scrolls.
    auto* control = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !control || control->hasFocus())
        return WPane::eventFilter(watched, event);
    QCoreApplication::sendEvent(Scroll()->verticalScrollBar(), event);
    return true;
}

void SSettings::InitGeneral(QFormLayout* form)
{
    section(form, tr("General Settings"), true);
    language = comboBox();
    language->addItems(QString::fromUtf8(Profile::Languages).split(QLatin1Char('&')));
    language->setCurrentText(Settings::get().plang);
    // Connected after the stored item is set: only the user's choice stores and asks.
    connect(language, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        Settings::get().SaveLanguage(name);
        auto* dialog = new WDialog(this);
        dialog->Button(tr("Later"));
        dialog->Button(tr("Restart"), [this] { restart(); });
        dialog->Message(tr("Language Change Restart."), true);
    });
    form->addRow(tr("Language"), language);
    checkBox(form, tr("Continue Playback"), QStringLiteral("pcont"));
    checkBox(form, tr("Pause on Focus Lost"), QStringLiteral("ppause"));
}

void SSettings::restart()
{
    QProcess::startDetached(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, {});
    QCoreApplication::quit();
}

void SSettings::InitNight(QFormLayout* form)
{
    section(form, tr("Night Download"));
    fromList = comboBox();
    fromList->addItem(tr("Off"));
    for (int hour = 0; hour <= lastFromHour; ++hour)
        fromList->addItem(QString::number(hour));
    tillList = comboBox();
    tillList->addItem(tr("Off"));
    tillList->setEnabled(false);
    form->addRow(tr("From"), fromList);
    form->addRow(tr("Till"), tillList);
    // Before the window opens the list, so its first file is measured against the stored limit too.
    initStorageLimit();

    // Item 0 is "Off" in every language; the hours follow from item 1.
    connect(fromList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { fromChanged(fromList->itemText(index)); });
    connect(tillList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index < 0) return;
        Settings& settings = Settings::get();
        settings.dltill = tillList->itemText(index).toInt();
        settings.SaveInt(QStringLiteral("dltill"), settings.dltill);
        downloads->Queue()->Window(nightFrom, settings.dltill);
    });
    const int stored = Settings::get().dlfrom;
    // A stored hour the list does not offer keeps the window off, as "Off" shows.
    if (stored < 0 || stored > lastFromHour) {
        nightFrom = -1;
        downloads->Queue()->Window(-1, 0);
    } else {
        fromList->setCurrentIndex(stored + 1);
    }

    auto* warning = new QLabel(QStringLiteral("<div>") + tr("Dl Warn.") + QStringLiteral("</div>"));
    warning->setWordWrap(true);
    form->addRow(warning);
    // Below the note, which is about the hours.
    form->addRow(tr("Storage Limit"), limitList);
}

void SSettings::initStorageLimit()
{
    limitList = comboBox();
    for (int gigabytes : DownloadRules::storageLimitChoices())
        limitList->addItem(gigabytes == 0
                               ? tr("Off")
                               : DownloadRules::storageLimitText(DownloadRules::storageLimitBytes(gigabytes)),
                           gigabytes);
    // A stored limit the list does not offer is shown as it is, in its place by size: the page never shows
    // another value than the one in force.
    const int stored = Settings::get().dlcap;
    if (limitList->findData(stored) < 0) {
        int at = 0;
        while (at < limitList->count() && limitList->itemData(at).toInt() < stored)
            ++at;
        limitList->insertItem(at, DownloadRules::storageLimitText(DownloadRules::storageLimitBytes(stored)),
                              stored);
    }
    limitList->setCurrentIndex(limitList->findData(stored));
    downloads->Queue()->Limit(DownloadRules::storageLimitBytes(stored));
    // Connected after the stored item is set: only the user's choice stores it.
    connect(limitList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index < 0) return;
        Settings& settings = Settings::get();
        settings.dlcap = limitList->itemData(index).toInt();
        settings.SaveInt(QStringLiteral("dlcap"), settings.dlcap);
        downloads->Queue()->Limit(DownloadRules::storageLimitBytes(settings.dlcap));
    });
}

void SSettings::fromChanged(const QString& text)
{
    Settings& settings = Settings::get();
    const bool on = fromList->currentIndex() > 0;
    const int from = on ? text.toInt() : -1;
    settings.dlfrom = from;
    settings.SaveInt(QStringLiteral("dlfrom"), from);
    tillList->setEnabled(on);
    if (!on) {
        nightFrom = -1;
        downloads->Queue()->Window(-1, 0);
        return;
    }
    const QSignalBlocker quiet(tillList);
    tillList->clear();
    tillList->addItems(DownloadRules::tillHours(from));
    const int till = DownloadRules::tillFor(from, settings.dltill);
    settings.dltill = till;
    settings.SaveInt(QStringLiteral("dltill"), till);
    tillList->setCurrentText(QString::number(till));
    nightFrom = from;
    downloads->Queue()->Window(from, till);
}

void SSettings::InitNetwork(QFormLayout* form)
{
    section(form, tr("Network Settings"));
    Settings& settings = Settings::get();
    const int value = std::min(settings.pcache, largestBuffer);
    bufferLabel = new QLabel(bufferText(value));
    bufferLabel->setFixedWidth(bufferLabelWidth);
    buffer = new WSlider(1, largestBuffer, value);
    buffer->setOrientation(Qt::Horizontal);
    buffer->installEventFilter(this);
    buffer->setAccessibleName(bufferText(value));
    const auto store = [this] {
        Settings& s = Settings::get();
        s.pcache = buffer->value();
        s.SaveInt(QStringLiteral("pcache"), s.pcache);
        emit CacheChanged(s.pcache);
    };
    connect(buffer, &QSlider::valueChanged, this, [this, store](int now) {
        bufferLabel->setText(bufferText(now));
        buffer->setAccessibleName(bufferText(now));
        // A drag stores on release; a click or a key moves the value without a release to wait for.
        if (!buffer->isSliderDown()) store();
    });
    connect(buffer, &QSlider::sliderReleased, this, store);
    form->addRow(bufferLabel, buffer);
    checkBox(form, tr("Download Low Complexity File"), QStringLiteral("vlow"));
}

void SSettings::InitVideo(QFormLayout* form)
{
    section(form, tr("Video Settings"));
    checkBox(form, tr("Render Video Using GPU"), QStringLiteral("vgpu"));
    auto* group = new QWidget;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(25);
    quality = new QButtonGroup(this);
    const QString names[] = {tr("High"), tr("Medium"), tr("Low")};
    for (int level = 1; level <= 3; ++level) {
        auto* button = new QRadioButton(names[level - 1]);
        quality->addButton(button, level);
        row->addWidget(button);
        if (level == Settings::get().vquality) button->setChecked(true);
    }
    row->addStretch(1);
    connect(quality, &QButtonGroup::idToggled, this, [](int level, bool checked) {
        if (!checked) return;
        Settings& settings = Settings::get();
        settings.vquality = level;
        settings.SaveInt(QStringLiteral("vquality"), level);
    });
    form->addRow(tr("Quality"), group);
}

void SSettings::InitAudio(QFormLayout* form)
{
    section(form, tr("Audio Settings"));
    Settings& settings = Settings::get();

    device = comboBox();
    // Shown in the user's language, stored in the program's: the engine knows the default by this name.
    device->addItem(tr("Default Output Device"), QString::fromLatin1(defaultDevice));
    for (const QString& name : Player::OutputDeviceNames())
        device->addItem(name, name);
    const int stored = device->findData(settings.adevice);
    if (stored >= 0) device->setCurrentIndex(stored);
    connect(device, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        Settings& s = Settings::get();
        s.adevice = device->itemData(index).toString();
        s.Save(QStringLiteral("adevice"), s.adevice.toUtf8());
    });
    form->addRow(tr("Device"), device);

    sampleType = comboBox();
    for (const char* type : sampleTypes) {
        const QString text = QString::fromLatin1(type);
        sampleType->addItem(text == QLatin1String("Auto") ? tr("Auto") : text, text);
    }
    sampleType->setCurrentIndex(std::max(0, sampleType->findData(settings.asample)));
    connect(sampleType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        Settings& s = Settings::get();
        s.asample = sampleType->itemData(index).toString();
        s.Save(QStringLiteral("asample"), s.asample.toUtf8());
    });
    form->addRow(tr("Sample Type"), sampleType);

    sampleRate = comboBox();
    for (const char* rate : sampleRates) {
        const QString text = QString::fromLatin1(rate);
        sampleRate->addItem(text == QLatin1String("Auto") ? tr("Auto") : text, text);
    }
    const QString rateItem = settings.arate == 0 ? QStringLiteral("Auto") : QString::number(settings.arate);
    sampleRate->setCurrentIndex(std::max(0, sampleRate->findData(rateItem)));
    connect(sampleRate, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        Settings& s = Settings::get();
        s.arate = DownloadRules::sampleRateValue(sampleRate->itemData(index).toString());
        s.SaveInt(QStringLiteral("arate"), s.arate);
    });
    form->addRow(tr("Sample Rate"), sampleRate);

    checkBox(form, tr("Mono Audio"), QStringLiteral("amono"));
    QCheckBox* amplify = checkBox(form, tr("Amplify Audio"), QStringLiteral("aamp"));
    connect(amplify, &QCheckBox::clicked, this, [this](bool on) { emit AmplifyChanged(on ? 1 : 0); });
}

void SSettings::InitKeys(QFormLayout* form)
{
    section(form, tr("Keyboard Keys"));
    const std::pair<const char*, const char*> keys[] = {
        {"Space", QT_TR_NOOP("Key Play")},
        {"\u2190 \u2192", QT_TR_NOOP("Key Seek")},
        {"\u2191 \u2193", QT_TR_NOOP("Key Volume")},
        {"[ ]", QT_TR_NOOP("Key Rate")},
        {"M", QT_TR_NOOP("Key Mute")},
        {"C", QT_TR_NOOP("Key Subtitles")},
        {"F", QT_TR_NOOP("Key Full Screen")},
        {"Esc", QT_TR_NOOP("Key Leave Full Screen")},
        {"PgUp, PgDn", QT_TR_NOOP("Key Chapter")},
        {"0 \u2026 9", QT_TR_NOOP("Key Tenths")},
        {"Enter", QT_TR_NOOP("Key Enter")},
        {"Tab, \u21E7Tab", QT_TR_NOOP("Key Tab")},
    };
    for (const auto& [key, what] : keys) {
        // Key caps read left to right in either language: a label without a letter takes the interface's
        // direction, and "0 … 9" would read "9 … 0". They stand at the reading edge of their column.
        auto* cap = new QLabel(QChar(0x200E) + QString::fromUtf8(key));
        cap->setObjectName(QStringLiteral("key"));
        cap->setLayoutDirection(Qt::LeftToRight);
        cap->setAlignment((Settings::get().ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute |
                          Qt::AlignVCenter);
        auto* does = new QLabel(tr(what));
        does->setWordWrap(true);
        form->addRow(cap, does);
    }
}

void SSettings::InitActions(QFormLayout* form)
{
    resetButton = new QPushButton(tr("Reset Database"));
    resetButton->setObjectName(QStringLiteral("reset"));
    resetButton->setFlat(true);
    resetButton->setCursor(Qt::PointingHandCursor);
    form->addRow(resetButton);
    form->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(resetButton, &QPushButton::clicked, this, [this] {
        auto* dialog = new WDialog(this);
        dialog->Button(tr("Cancel"));
        dialog->Button(QStringLiteral("Reset DB"), [this] { Database::Reset(program); });
        dialog->Message(tr("Reset Database?"), true);
    });
}
