#include "station/log_chain.h"

#include <algorithm>

#include "station/log_link.h"

namespace tovan::station {

void ChainCheck::add(const LogLine& line)
{
    Link next;
    next.number = line.number;
    next.hash = line_hash(line.text);
    next.record = line.record;
    if (line.record && line.entry->chained) {
        next.chained = true;
        next.seq = line.entry->seq;
        next.prev = *parse_sha256(line.entry->prev);
    }
    if (current_) {
        next.expected_prev = current_->hash;
    }
    if (current_ && current_->chained) {
        next.expected_seq = next.expected_seq_alt = current_->seq + 1;
    } else {
        // The writer numbers a record after one with no seq by the lines
        // before it; a torn line is counted, and also taken as not counted.
        next.expected_seq = report_.lines + 1;
        next.expected_seq_alt = report_.records + 1;
    }
    ++report_.lines;
    report_.records += line.record;
    report_.chained = report_.chained || next.chained;
    report_.last_seq = next.seq;
    report_.last_hash = next.hash;
    if (head_ && next.hash == *head_)
        report_.head_line = next.number;

    if (current_)
        judge(&next);
    if (mismatch_ && !mismatch_->later_match && next.number > mismatch_->at.number && next.hash == mismatch_->at.prev)
        mismatch_->later_match = next.number;
    before_ = current_;
    current_ = next;
}

void ChainCheck::judge(const Link* successor)
{
    if (mismatch_)
        return;
    const Link& j = *current_;
    const bool successor_chained = successor && successor->chained;
    if (!j.chained) {
        // A line with no link of its own (torn, or an older version's
        // record) is judged by its successor's.
        if (successor_chained && successor->prev != j.hash && successor->prev == j.expected_prev) {
            Mismatch m;
            m.at = j;
            m.link_holds = true;
            m.successor_chains_around = true;
            mismatch_ = m;
            return;
        }
        const bool chained_across = !successor_chained || successor->prev == j.hash;
        if (!j.record && chained_across)
            report_.torn.push_back(j.number);
        return;
    }
    const bool link_holds = j.prev == j.expected_prev;
    if (link_holds && (j.seq == j.expected_seq || j.seq == j.expected_seq_alt))
        return;
    Mismatch m;
    m.at = j;
    m.link_holds = link_holds;
    m.successor_chains_around = successor_chained && successor->prev == j.expected_prev;
    m.successor_breaks = successor_chained && successor->prev != j.hash;
    m.before = before_;
    m.chains_around_before = before_ && j.prev == before_->expected_prev;
    mismatch_ = m;
}

ChainBreak ChainCheck::named_break(const Mismatch& m)
{
    ChainBreak named;
    named.line = m.at.number;
    named.seq = m.at.seq;
    named.expected_seq = m.at.expected_seq;
    if (!m.link_holds && m.later_match) {
        named.kind = BreakKind::Moved;
        named.chains_to = m.later_match;
    } else if (m.successor_chains_around) {
        named.kind = BreakKind::Inserted;
    } else if (!m.link_holds && m.chains_around_before && m.before) {
        named.kind = BreakKind::Inserted;
        named.line = m.before->number;
        named.seq = m.before->seq;
    } else if (m.at.seq > std::max(m.at.expected_seq, m.at.expected_seq_alt)) {
        named.kind = BreakKind::Removed;
    } else if (m.at.seq < std::min(m.at.expected_seq, m.at.expected_seq_alt)) {
        named.kind = BreakKind::Moved;
    } else {
        // The seqs run on, and a link does not hold: a line's bytes were
        // changed. The line is this one when its successor does not chain to
        // it either (its own prev was changed), else the one before it.
        named.kind = BreakKind::Changed;
        if (!m.successor_breaks && m.before) {
            named.line = m.before->number;
            named.seq = m.before->seq;
        }
    }
    return named;
}

ChainReport ChainCheck::finish()
{
    if (current_)
        judge(nullptr);
    if (mismatch_)
        report_.first_break = named_break(*mismatch_);
    if (head_) {
        if (report_.lines > 0 && report_.last_hash == *head_)
            report_.head = HeadPlace::Last;
        else
            report_.head = report_.head_line ? HeadPlace::Earlier : HeadPlace::Missing;
    }
    return report_;
}

}  // namespace tovan::station
