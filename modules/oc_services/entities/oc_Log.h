#pragma once

#include "oc_basics/time/oc_Time.h"

#include <cstdint>
#include <string>

namespace oc
{

// One entry of the event log, as the log screen shows it.
class Log
{
public:
    enum Category : int32_t
    {
        General = 0,
        StreamingAndRecording = 1,
        Library = 2,
    };

    enum MessageType : int32_t
    {
        Plain = 0,
    };

    enum Column : int32_t
    {
        TimeColumn = 1,
        CategoryColumn = 2,
        SourceColumn = 3,
        MessageColumn = 4,
    };

    Log() = default;
    Log(const Time& timestamp, Category category, MessageType messageType, const std::string& source,
        const std::string& message, const std::string& messageData);

    int64_t getLogID() const { return logID; }
    void setLogID(int64_t id) { logID = id; }
    const Time& getTimestamp() const { return timestamp; }
    void setTimestamp(const Time& time) { timestamp = time; }
    Category getCategory() const { return category; }
    void setCategory(Category newCategory) { category = newCategory; }
    MessageType getMessageTypeID() const { return messageType; }
    void setMessageTypeID(MessageType type) { messageType = type; }
    const std::string& getSource() const { return source; }
    void setSource(const std::string& text) { source = text; }
    const std::string& getMessage() const { return message; }
    void setMessage(const std::string& text) { message = text; }
    const std::string& getMessageData() const { return messageData; }
    void setMessageData(const std::string& text) { messageData = text; }

    // The local time ("%d.%m.%Y %H:%M:%S"), the translated category, the source or the message; any other
    // column, and a category outside 0 to 2, give an empty text.
    std::string getColumnText(int column) const;

private:
    int64_t logID = 0;
    Category category = General;
    Time timestamp;
    MessageType messageType = Plain;
    std::string source;
    std::string message;
    std::string messageData;
};

} // namespace oc
