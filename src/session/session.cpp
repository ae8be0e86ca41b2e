// The session: the interactive loop and the gas-law dialogues as a state
// machine fed one line at a time: the library's session.
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "alembra/alembra.hpp"
#include "gas/gas_laws.hpp"
#include "numbers/number.hpp"
#include "query/query_evaluation.hpp"
#include "session/answer_details.hpp"
#include "session/text_interface.hpp"
#include "text/format.hpp"

namespace alembra {

namespace {

using values::Number;

// "~&~A~%" around the expanded message.
template <class... Args>
void display_message(values::stream& out, std::string_view control, const Args&... args) {
    out.fresh_line();
    values::format(out, control, args...);
    out.put('\n');
}

}  // namespace

// What a session holds between lines: the state of the loop, the dialogue
// under way with its entries so far, and the room its replies are written in.
struct session::impl {
    void greet();
    void begin_reply();
    std::string_view reply() { return out_.buffer(); }
    void reply_unreadable();
    void prompt_query();
    void answer(std::string_view line);
    void answer_unreadable();
    void start_dialogue(gas_laws::law which);
    void take_entry(std::optional<Number> entry);
    void take_menu_choice(std::optional<Number> choice);
    void conclude_dialogue();
    void end_of_answer();
    void remember(query_evaluation::answer_kind k, std::string_view line);
    answerer::parts last_parts();

    impl() = default;
    explicit impl(session_options options) : keep_last_(options.last_parts) {}

    bool started_ = false;
    bool keep_last_ = true;  // whether query lines are remembered for last_parts
    awaiting state_ = awaiting::query;
    values::stream out_;
    query_evaluation::scratch scratch_;
    // The last query line and what answered it, for last_parts (kind none
    // when the last line was no query).
    std::string last_line_;
    answer_kind last_kind_ = answer_kind::none;
    bool last_was_query_ = false;
    gas_laws::law law_ = gas_laws::law::boyle;    // the dialogue under way
    std::vector<std::optional<Number>> entries_;  // its entries so far
};

// The welcome line and the first prompt, once.
void session::impl::greet() {
    if (started_) return;
    started_ = true;
    values::format(out_, "~&Welcome to Alembra ~A. Type \"help\" for help.~%",
                   text_interface::version);
    prompt_query();
}

// A reply starts empty, after the greeting when nothing was greeted yet.
void session::impl::begin_reply() {
    last_was_query_ = false;
    out_.clear();
    greet();
}

void session::impl::reply_unreadable() {
    try {
        switch (state_) {
            case awaiting::query:
                answer_unreadable();
                break;
            case awaiting::entry:
                take_entry(std::nullopt);
                break;
            case awaiting::menu_choice:
                take_menu_choice(std::nullopt);
                break;
            case awaiting::nothing:
                break;
        }
    } catch (const std::bad_alloc&) {
        // Not even the short texts fit: the session goes back to its prompt.
        entries_.clear();
        out_.clear();
        try {
            prompt_query();
        } catch (const std::bad_alloc&) {
        }
    }
}

// "~&> ", the prompt read most often, expanded here.
void session::impl::prompt_query() {
    state_ = awaiting::query;
    out_.fresh_line();
    out_.write("> ");
}

// "~A~%~%" after the answer (an absent one counting as the empty text), then
// the next prompt, whose "~&" writes nothing after the line breaks.
void session::impl::end_of_answer() {
    state_ = awaiting::query;
    out_.write("\n\n> ");
}

void session::impl::answer(std::string_view line) {
    std::optional<text_interface::command> c = text_interface::get_alembra_command(line);
    if (!c) {
        const query_evaluation::answer_kind k =
            query_evaluation::answer_query(line, out_, scratch_);
        if (k == query_evaluation::answer_kind::none) out_.write(text_interface::bad_query_text);
        if (keep_last_) remember(k, line);
        end_of_answer();
        return;
    }
    switch (*c) {
        case text_interface::command::quit:
            state_ = awaiting::nothing;
            return;
        case text_interface::command::help:
            out_.write(text_interface::help_string());
            end_of_answer();
            return;
        case text_interface::command::law:
            values::format(out_,
                           "~&Which chemistry law do you want to use?\nType in the number.~%~%");
            values::format(out_, "1. Boyle's Law (pressure & volume)~%");
            values::format(out_, "2. Charles' Law (volume & temp.)~%");
            values::format(out_, "3. Combined gas Law (everything)~%");
            values::format(out_, "4. Ideal gas Law (just one state)~%");
            values::format(out_, "~%> ");
            state_ = awaiting::menu_choice;
            return;
        case text_interface::command::ideal_gas:
            return start_dialogue(gas_laws::law::ideal_gas);
        case text_interface::command::combined_gas:
            return start_dialogue(gas_laws::law::combined_gas);
        case text_interface::command::boyle:
            return start_dialogue(gas_laws::law::boyle);
        case text_interface::command::charles:
            return start_dialogue(gas_laws::law::charles);
    }
}

// Keeps what last_parts needs: the kind, and the line itself when it is short
// enough that keeping it costs next to nothing. Never throws, so that the
// console's reply does not depend on it.
void session::impl::remember(query_evaluation::answer_kind k, std::string_view line) {
    constexpr std::size_t longest_kept = std::size_t{1} << 16;
    if (line.size() > longest_kept) return;
    try {
        last_line_.assign(line);
    } catch (const std::bad_alloc&) {
        return;
    }
    switch (k) {
        case query_evaluation::answer_kind::amount:
            last_kind_ = answer_kind::amount;
            break;
        case query_evaluation::answer_kind::element:
            last_kind_ = answer_kind::element;
            break;
        case query_evaluation::answer_kind::compound:
            last_kind_ = answer_kind::compound;
            break;
        case query_evaluation::answer_kind::none:
            last_kind_ =
                scratch_.parts().memory_ran_out ? answer_kind::out_of_memory : answer_kind::none;
            break;
    }
    last_was_query_ = true;
}

answerer::parts session::impl::last_parts() {
    if (!last_was_query_) return {};
    try {
        answer_details::advised d;
        if (last_kind_ != answer_kind::out_of_memory) {
            const query_evaluation::answer_kind k =
                last_kind_ == answer_kind::amount     ? query_evaluation::answer_kind::amount
                : last_kind_ == answer_kind::element  ? query_evaluation::answer_kind::element
                : last_kind_ == answer_kind::compound ? query_evaluation::answer_kind::compound
                                                      : query_evaluation::answer_kind::none;
            answer_details::advise_console(k, scratch_.parts(), out_.buffer(), last_line_, d);
        }
        return answer_details::parts_of(last_kind_, scratch_.parts(), out_.buffer(), d);
    } catch (const std::exception&) {
        return {};
    }
}

void session::impl::answer_unreadable() {
    out_.write(text_interface::bad_query_text);
    end_of_answer();
}

// Writes the introduction and asks for the first quantity.
void session::impl::start_dialogue(gas_laws::law which) {
    std::span<const gas_laws::law_quantity> asked = gas_laws::quantities(which);
    law_ = which;
    entries_.clear();
    entries_.reserve(asked.size());
    values::format(out_, gas_laws::introduction(which));
    state_ = awaiting::entry;
    out_.write(asked.front().label);  // "~A: "
    out_.write(": ");
}

// Every quantity is asked for, whatever the earlier entries were; after the
// last, the law is solved for the one left blank.
void session::impl::take_entry(std::optional<values::Number> entry) {
    std::span<const gas_laws::law_quantity> asked = gas_laws::quantities(law_);
    entries_.push_back(std::move(entry));
    if (entries_.size() < asked.size()) {
        out_.write(asked[entries_.size()].label);
        out_.write(": ");
        return;
    }
    conclude_dialogue();
}

// Only the integers 1 to 4 choose a law.
void session::impl::take_menu_choice(std::optional<values::Number> choice) {
    if (choice && choice->is_integer()) {
        switch (choice->to_int64().value_or(0)) {
            case 1:
                return start_dialogue(gas_laws::law::boyle);
            case 2:
                return start_dialogue(gas_laws::law::charles);
            case 3:
                return start_dialogue(gas_laws::law::combined_gas);
            case 4:
                return start_dialogue(gas_laws::law::ideal_gas);
            default:
                break;
        }
    }
    values::format(out_, "~&Aborting...~%");
    end_of_answer();
}

// Solves for the one quantity left blank and shows it as a single float.
void session::impl::conclude_dialogue() {
    // The entries are let go however this ends, keeping their storage for
    // the next dialogue.
    struct cleared_after {
        std::vector<std::optional<Number>>& entries;
        ~cleared_after() { entries.clear(); }
    } cleared{entries_};
    const std::vector<std::optional<Number>>& entries = entries_;
    if (!gas_laws::just_one_missing(entries)) {
        display_message(out_, gas_laws::not_one_blank_message(law_));
        end_of_answer();
        return;
    }
    const gas_laws::law_quantity& unknown =
        gas_laws::quantities(law_)[gas_laws::missing_quantity(entries)];
    std::optional<Number> result = gas_laws::solve(law_, entries);
    if (!result) {
        display_message(out_, gas_laws::no_answer_message, unknown.label);
    } else {
        display_message(out_, unknown.result_message, *result);
    }
    end_of_answer();
}

// --- The session's doors --------------------------------------------------

session::session() : impl_(new (std::nothrow) impl) {}
session::session(session_options options) : impl_(new (std::nothrow) impl(options)) {}
session::~session() = default;
session::session(session&&) noexcept = default;
session& session::operator=(session&&) noexcept = default;

namespace {

// The state of a session, made now when it could not be made before (memory
// ran out, or the session was moved from); null when that fails too, and the
// call then gives back nothing.
template <class Impl>
Impl* state_of(std::unique_ptr<Impl>& state) {
    if (!state) state.reset(new (std::nothrow) Impl);
    return state.get();
}

}  // namespace

std::string_view session::start() {
    impl* s = state_of(impl_);
    if (s == nullptr) return {};
    s->begin_reply();
    return s->reply();
}

std::string_view session::feed(std::string_view line) {
    impl* s = state_of(impl_);
    if (s == nullptr) return {};
    s->begin_reply();
    const std::size_t mark = s->out_.buffer().size();
    try {
        switch (s->state_) {
            case awaiting::query:
                s->answer(line);
                break;
            case awaiting::entry:
                s->take_entry(gas_laws::read_entry(line));
                break;
            case awaiting::menu_choice:
                s->take_menu_choice(gas_laws::read_entry(line));
                break;
            case awaiting::nothing:
                break;
        }
    } catch (const std::bad_alloc&) {
        // What this line wrote is taken back; it is answered as a line that
        // cannot be read at all.
        s->out_.buffer().resize(mark);
        s->reply_unreadable();
    }
    return s->reply();
}

std::string_view session::feed_unreadable() {
    impl* s = state_of(impl_);
    if (s == nullptr) return {};
    s->begin_reply();
    s->reply_unreadable();
    return s->reply();
}

std::string_view session::finish_input() {
    impl* s = state_of(impl_);
    if (s == nullptr) return {};
    s->begin_reply();
    try {
        // End of input inside a dialogue or the menu reads as blank entries.
        while (s->state_ == awaiting::entry || s->state_ == awaiting::menu_choice) {
            if (s->state_ == awaiting::entry) {
                s->take_entry(std::nullopt);
            } else {
                s->take_menu_choice(std::nullopt);
            }
        }
    } catch (const std::bad_alloc&) {
    }
    s->state_ = awaiting::nothing;
    return s->reply();
}

std::string_view session::interrupt() {
    impl* s = state_of(impl_);
    if (s == nullptr) return {};
    s->begin_reply();
    if (s->state_ == awaiting::nothing) return s->reply();
    s->entries_.clear();
    try {
        s->prompt_query();
    } catch (const std::bad_alloc&) {
        s->state_ = awaiting::query;
    }
    return s->reply();
}

awaiting session::state() const { return impl_ ? impl_->state_ : awaiting::query; }

answerer::parts session::last_parts() const noexcept {
    return impl_ ? impl_->last_parts() : answerer::parts{};
}

}  // namespace alembra
