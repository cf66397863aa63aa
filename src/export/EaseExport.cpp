/*
 * Exports a beam-steering array as an EASE configuration file. exportConfig reads the name and
 * module count from the node's property map, takes the FIR filters from its cluster, finds one
 * scale for all of them, fills an EaseConfiguration and hands its text to SafeFileWriter. Inside
 * each element, every driver filter of the module becomes a named override of the internal filter,
 * while the external filter stays plain. Nothing is written until the whole text exists, and a
 * false result means the export did not complete.
 */
#include "src/export/EaseExport.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "src/data/File/SafeFileWriter.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/export/EaseConfiguration.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orvale {

namespace {

const char* const kNameKey = "Name";
const char* const kNumModulesKey = "NumModules";

// The loudspeaker system every array of the program is built from.
const char* const kSystemDescription = "QLA40 Powered Beam-steering Array Loudspeaker";
const char* const kSystemVersion = "QLA40_v1.0";
const char* const kSystemKind = "CL";
const char* const kMaker = "Orvale Audio";
// Indexed by the element count less one, so it needs an entry for each count up to kMaxElements.
const char* const kClusterNames[] = {"Single QLA40", "Double QLA40", "Triple QLA40"};
const char* const kBoxType = "Single QLA40 v01";
const char* const kInputConfigName = "InputConfigDefault";
const char* const kFilterKey = "keyFilterDef";
const char* const kOverrideSetting = "*QLA40 Array";
const char* const kFilterKind = "FIR Filter";
const char* const kFirstInputName = "Top";
const char* const kTwelfthInputName = "Bottom";
const QString kUntitled = QStringLiteral("UntitledProject");

constexpr int kMaxElements = 3;
constexpr float kTimeSamples = 1024.0f;
constexpr float kSampleRate = 48000.0f;
constexpr std::int8_t kLevelDecimals = 2;
constexpr std::int8_t kFrequencyDecimals = 3;
constexpr std::int8_t kResponseDecimals = 9;

void LogError(const QString& text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

// A decimal integer at the start of the text: leading blanks, an optional sign,
// then digits; what follows is ignored. 0 without digits; saturates at the int range.
int LeadingInteger(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, a plain cast would wrap a huge number to an arbitrary one; the
    // clamp keeps its sign and size order.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::size_t SampleCount(const acoustics::FIRFilter& filter)
{
    // The three lists run in parallel, and the shortest sets the count so that no index passes an
    // end: 512, 512 and 500 entries give 500 samples.
    return std::min({filter.frequencies.size(), filter.real.size(), filter.imag.size()});
}

// Numbers count from 1. The first and twelfth inputs have names and the others are their number as
// text, so 5 gives "5".
std::string InputName(std::size_t number)
{
    if (number == 1)
        return kFirstInputName;
    if (number == 12)
        return kTwelfthInputName;
    return std::to_string(number);
}

// A set with zero gain and delay and no filters. A driver's set then gets its one filter; the
// external set stays like this.
EaseFilterSet PlainFilterSet()
{
    EaseFilterSet set;
    set.gain = floatN(0.0f, kLevelDecimals);
    set.delay = floatN(0.0f, kLevelDecimals);
    return set;
}

// One driver's filter: its response at every sample, scaled.
EaseFilter DriverFilter(const acoustics::FIRFilter& fir, const std::string& arrayName, double scale)
{
    EaseFilter filter;
    filter.name = arrayName;
    filter.kind = kFilterKind;
    // The engine's filters carry no gain or delay of their own: both stay 0.
    filter.gain = floatN(0.0f, kLevelDecimals);
    filter.delay = floatN(0.0f, kLevelDecimals);
    const std::size_t count = SampleCount(fir);
    filter.samples.reserve(count);
    // Real and imaginary parts get the same factor, so the phase of each sample is unchanged. The
    // product is formed in double and narrowed to float only for output.
    for (std::size_t j = 0; j < count; ++j)
    {
        EaseSample sample;
        sample.frequency = floatN(static_cast<float>(fir.frequencies[j]), kFrequencyDecimals);
        sample.real = floatN(static_cast<float>(fir.real[j] * scale), kResponseDecimals);
        sample.imaginary = floatN(static_cast<float>(fir.imag[j] * scale), kResponseDecimals);
        filter.samples.push_back(sample);
    }
    filter.timeSamples = floatN(kTimeSamples, 0);
    filter.sampleRate = floatN(kSampleRate, kLevelDecimals);
    return filter;
}

// True only when the child exists, is a loudspeaker node and has a definition. An array may count
// more modules than it has usable children.
bool IsModulePresent(const Node& array, std::size_t index)
{
    if (index >= array.children().size())
        return false;
    const auto* module = dynamic_cast<const LoudspeakerNode*>(array.children()[index].get());
    return module != nullptr && module->definition() != nullptr;
}

} // namespace

EaseExport::EaseExport(std::shared_ptr<Node> arrayNode, QString filePath)
    : m_arrayNode(std::move(arrayNode)), m_filePath(std::move(filePath))
{
}

bool EaseExport::exportConfig()
{
    // A null node and a node of another kind both end here, without a log entry.
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(m_arrayNode);
    if (!array)
        return false;

    Node::PropertyMap properties;
    array->ToPropertyMap(properties);
    const auto nameEntry = properties.find(kNameKey);
    // Cleaned because the name goes into a line-based file text, where a line break would split
    // its line. A missing entry gives an empty name.
    const std::string arrayName = fileTextName(nameEntry == properties.end() ? std::string() : nameEntry->second);
    const auto modulesEntry = properties.find(kNumModulesKey);
    const int numModules = modulesEntry == properties.end() ? 0 : LeadingInteger(modulesEntry->second);
    // At least one element and at most three are written: 0 and 1 modules give 1, 2 gives 2, and 5
    // gives 3.
    const int elementCount = numModules < 2 ? 1 : std::min(numModules, kMaxElements);

    std::vector<std::vector<acoustics::FIRFilter>> firLists;
    if (array->cluster())
        firLists = array->cluster()->getFIRFilters();
    const std::size_t modules = static_cast<std::size_t>(std::max(numModules, 0));
    // The scale loop below indexes firLists by module, so a short list must stop the export here.
    // An array without a cluster has no lists and fails too, unless its module count is 0 or less.
    if (firLists.size() < modules)
    {
        LogError(QStringLiteral("EASE export of %1: %2 filter lists for %3 modules")
                     .arg(m_filePath)
                     .arg(firLists.size())
                     .arg(modules));
        return false;
    }

    // The scale that makes the largest magnitude of any sample 1. Without any
    // non-zero sample there is nothing to scale and the samples are written as 0.
    double largest = 0.0;
    // All modules count towards the maximum, even those beyond the third that get no element, and
    // one scale serves them all, so the level differences between modules and drivers are kept.
    for (std::size_t m = 0; m < modules; ++m)
        for (const acoustics::FIRFilter& fir : firLists[m])
            for (std::size_t j = 0, n = SampleCount(fir); j < n; ++j)
                largest = std::max(largest, fir.real[j] * fir.real[j] + fir.imag[j] * fir.imag[j]);
    // The maximum is a squared magnitude, hence the root: a largest sample of 3 + 4i gives 25, a
    // scale of 0.2 and the written sample 0.6 + 0.8i.
    const double scale = largest > 0.0 ? 1.0 / std::sqrt(largest) : 0.0;

    EaseConfiguration configuration;
    configuration.usedSystem.description = stringVal(kSystemDescription);
    configuration.usedSystem.version = stringVal(kSystemVersion);
    configuration.usedSystem.kind = stringVal(kSystemKind);
    configuration.usedSystem.number = floatN(1.0f, kLevelDecimals);
    configuration.usedSystem.maker = stringVal(kMaker);
    configuration.angle = floatN(0.0f, kLevelDecimals);
    configuration.clusterName = stringVal(kClusterNames[elementCount - 1]);
    for (int m = 0; m < elementCount; ++m)
    {
        EaseElement element;
        element.boxType = stringVal(kBoxType);
        element.gain = floatN(0.0f, kLevelDecimals);
        element.inputConfigName = stringVal(kInputConfigName);

        EaseInput input;
        input.internalFilter.key = kFilterKey;
        input.internalFilter.overrideSetting = kOverrideSetting;
        const auto index = static_cast<std::size_t>(m);
        // An element whose module is absent is still written, with an input that has no driver
        // overrides. The size check matters when the module count is 0: one element is written
        // although there may be no filter list.
        if (IsModulePresent(*array, index) && index < firLists.size())
        {
            std::size_t number = 0;
            for (const acoustics::FIRFilter& fir : firLists[index])
            {
                EaseFilterOverride driver;
                // Incremented before use, so the first filter is input 1, "Top".
                driver.name = InputName(++number);
                driver.filterSet = PlainFilterSet();
                driver.filterSet.filters.push_back(DriverFilter(fir, arrayName, scale));
                input.internalFilter.overrides.push_back(std::move(driver));
            }
        }
        input.externalFilter.filterSet = PlainFilterSet();
        element.inputConfig.inputs.push_back(std::move(input));
        configuration.elements.push_back(std::move(element));
    }
    const std::string text = configurationText(configuration);

    // Written beside the target and renamed over it only once complete, so that a
    // failed export never leaves a truncated file.
    QString reason;
    // Both failures are logged with the writer's reason and return false; they differ only in
    // whether the file could be opened.
    switch (SafeFileWriter::Write(m_filePath, QByteArray::fromStdString(text), &reason))
    {
    case SafeFileWriter::Outcome::Written:
        return true;
    case SafeFileWriter::Outcome::NotOpened:
        LogError(QStringLiteral("EASE export: cannot write %1: %2").arg(m_filePath, reason));
        return false;
    case SafeFileWriter::Outcome::NotWritten:
        break;
    }
    LogError(QStringLiteral("EASE export: writing %1 failed: %2").arg(m_filePath, reason));
    return false;
}

// An empty base name and the array "Main/Left" give "UntitledProject-Main_Left.xglc". The parts
// are cleaned separately before joining.
QString EaseExport::fileName(const QString& baseName, const QString& arrayName)
{
    const QString base = baseName.isEmpty() ? kUntitled : baseName;
    return safeFileNamePart(base) + QLatin1Char('-') + safeFileNamePart(arrayName) + QStringLiteral(".xglc");
}

QString EaseExport::safeFileNamePart(const QString& text)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString out = text;
    for (QChar& c : out)
    {
        // Control characters and those that Windows forbids in file names each become one
        // underscore, so the length stays the same but different names can become equal: "A/B" and
        // "A:B" both give "A_B".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || unsafe.contains(c))
            c = QLatin1Char('_');
    }
    return out;
}

std::string EaseExport::fileTextName(const std::string& name)
{
    std::string out = name;
    // Works character by character, so a CR LF pair becomes two blanks and the length is kept.
    for (char& c : out)
    {
        if (c == '"')
            c = '\'';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

} // namespace orvale
