#pragma once

#include <QString>

#include <memory>
#include <string>

namespace orvale {

class Node;

// The EASE export of one beam-steering array: made for one array node and the path
// of its ".xglc" file, used for one exportConfig call, then dropped. Reads the node
// tree and the array's engine cluster, changes neither. UI thread only.
class EaseExport
{
public:
    EaseExport(std::shared_ptr<Node> arrayNode, QString filePath);

    // Writes the configuration file of the array: the array's modules (at most
    // three) with, per driver, the response of the FIR filter its current beams
    // give it, scaled so that the largest magnitude of any sample is 1.
    // False, with no file written, when the node is not a beam-steering array, when
    // the engine gives fewer filter lists than the array has modules, or when the
    // file cannot be written completely (an existing file is then left as it was).
    // Failures are logged.
    bool exportConfig();

    // The file name (without folder) of an array's export: the base name, "-", the
    // array's name and ".xglc", with every character that a file name may not hold
    // on the supported systems (path separators, ":*?"<>|" and control characters)
    // replaced by "_". An empty base name is "UntitledProject".
    static QString fileName(const QString& baseName, const QString& arrayName);

    // The text made safe as part of a file name, as for fileName.
    static QString safeFileNamePart(const QString& text);

    // The array's name as written inside the file: the format has no escaping, so
    // a double quote becomes "'" and a line break (CR or LF) a blank.
    static std::string fileTextName(const std::string& name);

private:
    std::shared_ptr<Node> m_arrayNode;
    QString m_filePath;
};

} // namespace orvale
