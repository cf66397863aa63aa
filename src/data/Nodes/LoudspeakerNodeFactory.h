#pragma once

#include <list>
#include <memory>
#include <string>

namespace orvale {

class LoudspeakerNode;

// The application's access to the loudspeaker catalogue. Its first use loads the
// catalogue from the "Loudspeakers" folder of the application data folder and logs
// every data file the catalogue refused, with the reason; afterwards it lists the
// models and makes new loudspeaker nodes by model name.
class LoudspeakerNodeFactory
{
public:
    // The process-wide factory; the first call loads the catalogue.
    static LoudspeakerNodeFactory& instance();

    LoudspeakerNodeFactory(const LoudspeakerNodeFactory&) = delete;
    LoudspeakerNodeFactory& operator=(const LoudspeakerNodeFactory&) = delete;

    // The catalogue's lists, in its own order.
    std::list<std::string> getNames() const;
    std::list<std::string> getFamilyNames() const;
    // Empty for a family the catalogue does not hold.
    std::list<std::string> getNamesByFamily(const std::string& family) const;

    // A new node around a new copy of the named model; null for an empty name or one
    // the catalogue does not hold.
    std::shared_ptr<LoudspeakerNode> getLoudspeaker(const std::string& name) const;

    // Loads every loudspeaker data file below the folder into the process-wide
    // catalogue and logs each file refused by this load, with the reason.
    static void LoadCatalogue(const std::string& folder);

private:
    LoudspeakerNodeFactory();
};

} // namespace orvale
