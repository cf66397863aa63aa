/*
 * Scans a folder for data files, loads each into a prototype and answers name queries from a
 * two-level map of family, then model. initialize must run before the queries, which read the map
 * without a lock. A file that yields no model adds its path and a reason to the error list
 * instead. getLoudspeaker hands out copies of the prototypes, not the prototypes themselves.
 */
#include "acoustics/loudspeakers/LoudspeakerFactory.h"

#include "acoustics/loudspeakers/LoudspeakerFile.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <exception>
#include <new>

namespace orvale::acoustics {

LoudspeakerFactory& LoudspeakerFactory::instance()
{
    static LoudspeakerFactory factory;
    return factory;
}

void LoudspeakerFactory::initialize(const std::string& folder)
{
    // juce::File expects an absolute path, so a relative folder is resolved against the current
    // working directory first.
    const juce::File root = juce::File::isAbsolutePath(juce::String::fromUTF8(folder.c_str()))
                                ? juce::File(juce::String::fromUTF8(folder.c_str()))
                                : juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(folder.c_str()));
    // An empty folder name would resolve to the working directory itself and scan that, hence the
    // separate test.
    if (!folder.empty() && root.isDirectory())
    {
        auto files = root.findChildFiles(juce::File::findFiles, true, "*.orv", juce::File::FollowSymlinks::noCycles);
        // A fixed order, so that "the last file wins" does not depend on the file system.
        std::sort(files.begin(), files.end(),
                  [](const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });

        for (const auto& file : files)
        {
            const std::string path = file.getFullPathName().toStdString();
            std::string reason;
            std::shared_ptr<LoudspeakerImpl> model;
            // One bad file must not stop the others.
            try
            {
                // load reports some failures by a null result with a reason and others by
                // throwing; both end in the !model branch below, since model stays null when the
                // call throws.
                model = LoudspeakerFile::load(path, &reason);
            }
            catch (const std::bad_alloc&)
            {
                reason = "Out of memory";
            }
            catch (const std::exception& error)
            {
                reason = error.what();
            }
            catch (...)
            {
                reason = "Unknown error";
            }
            if (!model)
            {
                m_loadErrors.push_back({path, reason.empty() ? std::string("Not a loudspeaker data file") : reason});
                continue;
            }
            // std::move is only a cast here, so both keys are still read from a valid model; the
            // pointer is moved by the assignment itself, after the map lookups.
            m_families[model->getFamily()][model->getName()] = std::move(model);
        }
    }

    if (m_families.empty())
    {
        juce::Logger::outputDebugString(juce::String::fromUTF8(folder.c_str()));
        juce::Logger::outputDebugString("No loudspeaker files found!");
    }
}

std::list<std::string> LoudspeakerFactory::getNames() const
{
    std::list<std::string> names;
    for (const auto& family : m_families)
        for (const auto& model : family.second)
            names.push_back(model.first);
    return names;
}

std::list<std::string> LoudspeakerFactory::getFamilyNames() const
{
    std::list<std::string> names;
    for (const auto& family : m_families)
        names.push_back(family.first);
    return names;
}

std::list<std::string> LoudspeakerFactory::getNamesByFamily(const std::string& family) const
{
    std::list<std::string> names;
    const auto found = m_families.find(family);
    if (found != m_families.end())
        for (const auto& model : found->second)
            names.push_back(model.first);
    return names;
}

std::shared_ptr<Loudspeaker> LoudspeakerFactory::getLoudspeaker(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    // Names are unique only within a family; if two families share one, the copy comes from
    // whichever the unordered map visits first.
    for (const auto& family : m_families)
    {
        const auto found = family.second.find(name);
        if (found != family.second.end() && found->second)
            return std::make_shared<LoudspeakerImpl>(*found->second);
    }
    return nullptr;
}

} // namespace orvale::acoustics
