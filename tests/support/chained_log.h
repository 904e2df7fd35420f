// Device logs written by hand in the chained format, for the tests of the
// log's readers and for the benchmark: each record carries `seq` and `prev`
// (the SHA-256 of the line before it; 64 zeros for the first) as its last
// keys or columns, and an end its start record's seq as `started`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/sha256.h"

namespace tovan::test {

struct FixtureRecord {
    std::string port = "/dev/ttyUSB0";
    std::string outcome = "completed";  // "started" for a start record
    std::uint64_t started = 0;          // an end's start record, by its seq
    std::string start = "2026-12-17T07:12:20.748Z";
    std::string end = "2026-12-17T07:12:35.785Z";  // empty for a start record
    std::string message;
    std::string image = "fw.bin";
    std::string sha256 = "87b546dff56f8b402c19dbf1bf0530b4c7257301935be769884d20ad9591e156";
};

inline std::string line_sha256(const std::string& line)
{
    Sha256 sha;
    sha.update(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    return sha256_hex(sha.finish());
}

inline const std::string kZeroHash(64, '0');

class ChainedLog {
public:
    // A CSV log starts with its header (and a byte-order mark before it).
    explicit ChainedLog(bool csv) : csv_(csv) {}

    // Appends `r` chained to the last line, numbered after it.
    void add(const FixtureRecord& r)
    {
        const std::string prev = records_.empty() ? kZeroHash : line_sha256(records_.back());
        add_line(record_line(r, records_.size() + 1, prev));
    }
    // Appends a line as it stands (an older version's record, a torn one).
    void add_line(const std::string& line) { records_.push_back(line); }
    std::vector<std::string>& records() { return records_; }
    // The head: the SHA-256 of the last line.
    std::string head() const { return line_sha256(records_.back()); }
    // The whole file, every line ended.
    std::string text() const
    {
        std::string text = csv_ ? "\xEF\xBB\xBF" + csv_header() + "\n" : "";
        for (const std::string& line : records_)
            text += line + "\n";
        return text;
    }

    static std::string csv_header()
    {
        return "start,end,port,vid,pid,serial,product,image,length,sha256,outcome,exit,refusal_code,message,seconds,"
               "version,unit,bytes,started,seq,prev";
    }

    std::string record_line(const FixtureRecord& r, std::uint64_t seq, const std::string& prev) const
    {
        const bool end = r.outcome != "started";
        const std::string started = end ? std::to_string(r.started) : "";
        if (csv_)
            return r.start + "," + r.end + "," + r.port + ",0403,6001,A10K3X,FT232R," + r.image + ",150000," +
                   r.sha256 + "," + r.outcome + ",0,0," + r.message + ",15.037,1.0.0.3,3,150586," + started + "," +
                   std::to_string(seq) + "," + prev;
        return R"({"start":")" + r.start + R"(","end":")" + r.end + R"(","port":")" + r.port +
               R"(","vid":"0403","pid":"6001","serial":"A10K3X","product":"FT232R","image":")" + r.image +
               R"(","length":150000,"sha256":")" + r.sha256 + R"(","outcome":")" + r.outcome +
               R"(","exit":0,"refusal_code":0,"message":")" + r.message +
               R"(","seconds":15.037189,"version":"1.0.0.3","unit":3,"bytes":150586)" +
               (end ? ",\"started\":" + started : "") + ",\"seq\":" + std::to_string(seq) + ",\"prev\":\"" + prev +
               "\"}";
    }

private:
    bool csv_;
    std::vector<std::string> records_;  // without line ends, the CSV header not among them
};

}  // namespace tovan::test
