#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvale::acoustics {

class Loudspeaker;
class LoudspeakerImpl;

/// The catalogue of loudspeaker models: one prototype per model, grouped by family,
/// read from the data files below a folder. Hands out independent copies by model name.
/// Filled once on the UI thread before any reader, then only read; no lock.
class LoudspeakerFactory
{
public:
    /// A file that was passed over and why.
    struct LoadError
    {
        std::string path;
        std::string reason;
    };

    /// The process-wide catalogue, empty until initialize.
    static LoudspeakerFactory& instance();

    /// An empty catalogue of its own (the process uses instance()).
    LoudspeakerFactory() = default;
    LoudspeakerFactory(const LoudspeakerFactory&) = delete;
    LoudspeakerFactory& operator=(const LoudspeakerFactory&) = delete;

    /// Loads every ".orv" file below the folder, recursively, in sorted path order; a
    /// model replaces an earlier one of the same family and name (the last file wins).
    /// A file that cannot be used, for whatever reason, is skipped and listed in
    /// getLoadErrors; the others are still loaded. Adds to what is already held.
    void initialize(const std::string& folder);

    /// Model names of all families, family by family.
    std::list<std::string> getNames() const;
    std::list<std::string> getFamilyNames() const;
    /// Model names of one family; empty for a family that is not held.
    std::list<std::string> getNamesByFamily(const std::string& family) const;
    /// A new copy of the model; empty for an empty or unknown name.
    std::shared_ptr<Loudspeaker> getLoudspeaker(const std::string& name) const;

    /// The files skipped by initialize, in the order they were met.
    const std::vector<LoadError>& getLoadErrors() const { return m_loadErrors; }

private:
    using Models = std::unordered_map<std::string, std::shared_ptr<LoudspeakerImpl>>;

    std::unordered_map<std::string, Models> m_families;
    std::vector<LoadError> m_loadErrors;
};

} // namespace orvale::acoustics
