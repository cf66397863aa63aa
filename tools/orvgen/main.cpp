// orvgen: writes the sample loudspeaker catalogue, or seeds for the data-file
// fuzzer (tools/orvfuzz).
//
//   orvgen <folder>                writes QLA40.orv and PS8.orv into <folder>
//   orvgen --fuzz-seeds <folder>   writes fuzzer seeds: small models split into
//                                  their entries, and the broken-file corpus

#include "tests/acoustics/fixtures/OrvFixture.h"
#include "tests/acoustics/fixtures/SampleCatalogue.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace {

// Turns the command line into either a sample catalogue or a folder of fuzzer seeds, and reports
// the result as the exit code: 0 when all was written, 1 when writing failed, 2 for wrong usage.
// For seeds, models are flattened into the text form that the fuzzer splits again, while broken
// archives are stored whole. File names and separator must therefore match those in the fuzzer.
juce::File folderFromArgument(const char* argument)
{
    const auto text = juce::String::fromUTF8(argument);
    // juce::File expects an absolute path, so a relative one is resolved against the working
    // directory.
    return juce::File::isAbsolutePath(text) ? juce::File(text) : juce::File::getCurrentWorkingDirectory().getChildFile(text);
}

// The fuzzer's split form: Main.xml, binary entry, spread EQ and spiral EQ
// joined by a separator line.
juce::MemoryBlock splitSeed(orvale::orvgen::OrvModel model)
{
    // The fuzzer stores its entries under bare names, so a folder left in these paths would point
    // the reader at entries that do not exist.
    model.main.rootPath.clear();
    model.main.acousticalPath.clear();
    model.main.spmPath.clear();
    model.main.spm = "m.spm";
    std::string spread, spiral;
    if (model.main.algorithms)
        for (auto& algorithm : *model.main.algorithms)
        {
            algorithm.eqDataPath.clear();
            // Only a reference that is already set is renamed; an algorithm without a data file
            // stays without one.
            if (algorithm.dataFile && algorithm.name == "symmetricalspreadsteer")
                algorithm.dataFile = "spread.xml";
            if (algorithm.dataFile && algorithm.name == "asymmetricalspiral")
                algorithm.dataFile = "spiral.xml";
        }
    // "piral" matches both "Spiral" and "spiral"; any other entry counts as spread, and a later
    // entry of the same kind replaces an earlier one.
    for (const auto& eq : model.eqEntries)
        (eq.first.find("piral") != std::string::npos ? spiral : spread) = eq.second;
    const std::string separator = "\n--orv--\n";
    juce::MemoryBlock seed;
    auto text = [&seed](const std::string& s) { seed.append(s.data(), s.size()); };
    text(model.main.toXml());
    text(separator);
    seed.append(model.spm.toBytes().getData(), model.spm.toBytes().getSize());
    text(separator);
    text(spread);
    // Written even when an EQ text is empty, so that each part keeps its position.
    text(separator);
    text(spiral);
    return seed;
}

int writeFuzzSeeds(const juce::File& folder)
{
    if (!folder.createDirectory())
        return 1;
    int index = 0;
    auto write = [&](const juce::MemoryBlock& bytes) {
        // The shared counter gives seed0000, seed0001 and so on across both kinds of seed.
        const auto name = "seed" + juce::String(index++).paddedLeft('0', 4);
        return orvale::orvgen::writeBytes(folder.getChildFile(name), bytes);
    };
    if (!write(splitSeed(orvale::orvgen::minimalModel("Fuzz", "Test"))) || !write(splitSeed(orvale::orvgen::ps8Model())))
        return 1;
    // Archives of 262144 bytes or more are passed over without using up a number or counting as a
    // failure.
    for (const auto& entry : orvale::orvgen::brokenCorpus(0))
        if (entry.archive.getSize() < 256 * 1024 && !write(entry.archive))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && juce::String(argv[1]) == "--fuzz-seeds")
        return writeFuzzSeeds(folderFromArgument(argv[2]));
    if (argc != 2)
    {
        std::cerr << "usage: orvgen <folder> | orvgen --fuzz-seeds <folder>\n";
        return 2;
    }
    const auto folder = folderFromArgument(argv[1]);
    if (!orvale::orvgen::writeSampleCatalogue(folder))
    {
        std::cerr << "orvgen: cannot write the sample catalogue into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
