// The Python module alembra._alembra: the library's C++ interface as Python
// types. The package alembra (alembra/__init__.py) builds its public names on
// these: it raises the errors that these functions return as values, and
// gives pandas and numpy types where those are installed.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "alembra/alembra.hpp"

namespace py = pybind11;

namespace {

// An error as the package raises it: its kind ("not_found", "invalid_input",
// "no_solution", "out_of_memory"), message, and offset and length in the text.
using error_tuple = std::tuple<std::string, std::string, std::size_t, std::size_t>;

std::string_view code_name(alembra::errc code) {
    switch (code) {
        case alembra::errc::not_found:
            return "not_found";
        case alembra::errc::invalid_input:
            return "invalid_input";
        case alembra::errc::no_solution:
            return "no_solution";
        case alembra::errc::out_of_memory:
            return "out_of_memory";
    }
    return "invalid_input";
}

error_tuple to_tuple(const alembra::error& e) {
    return {std::string(code_name(e.code)), e.message, e.offset, e.length};
}

alembra::reading_options options(bool usual) {
    return {.notation = usual ? alembra::notation::usual : alembra::notation::console};
}

// A value or the error in its place, for the package to unwrap.
template <class T>
py::object value_or_error(alembra::result<T>&& r) {
    if (!r) return py::cast(to_tuple(r.error()));
    return py::cast(std::move(r).value());
}

std::optional<double> value_of(const std::optional<alembra::number>& n) {
    return n ? n->value : std::nullopt;
}

std::optional<std::string> text_of(const std::optional<alembra::number>& n) {
    return n ? std::optional<std::string>(n->text) : std::nullopt;
}

// The weight of each formula, read whole; NaN and the first error's index
// and error where one is not. Runs without the interpreter's lock.
struct weighed {
    std::vector<double> weights;
    std::optional<std::pair<std::size_t, error_tuple>> first_error;
};

// The formulas [begin, end) of texts, weighed into weights[begin, end): the
// index and error of the first that has no weight, if any. In strict mode it
// stops there.
std::optional<std::pair<std::size_t, error_tuple>> weigh_range(
    const std::vector<std::string>& texts, std::size_t begin, std::size_t end, bool usual,
    bool strict, std::vector<double>& weights) {
    std::optional<std::pair<std::size_t, error_tuple>> first_error;
    for (std::size_t i = begin; i < end; ++i) {
        alembra::result<alembra::number> r = alembra::formula_weight(texts[i], options(usual));
        std::optional<double> w = r ? r->value : std::nullopt;
        weights[i] = w.value_or(NAN);
        if (!w && !first_error) {
            first_error.emplace(
                i, r ? error_tuple{"invalid_input", "the formula weighs more than a double holds",
                                   0, 0}
                     : to_tuple(r.error()));
            if (strict) break;
        }
    }
    return first_error;
}

// Weighs every formula, on one thread per processor for a long list (calls of
// the engine on separate threads share nothing that changes). The first error
// is the one of the smallest index.
weighed weigh_all(const std::vector<std::string>& texts, bool usual, bool strict) {
    weighed out;
    out.weights.assign(texts.size(), NAN);
    constexpr std::size_t per_thread = 20000;  // fewer: not worth a thread
    const std::size_t threads = std::clamp<std::size_t>(
        texts.size() / per_thread, 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::optional<std::pair<std::size_t, error_tuple>>> errors(threads);
    const auto part = [&](std::size_t t) {
        errors[t] = weigh_range(texts, texts.size() * t / threads, texts.size() * (t + 1) / threads,
                                usual, strict, out.weights);
    };
    std::vector<std::thread> running;
    running.reserve(threads);
    std::size_t started = 1;
    try {
        for (; started < threads; ++started) running.emplace_back(part, started);
    } catch (const std::system_error&) {
        // no more threads to be had: the parts left are weighed here
    }
    part(0);
    for (std::size_t t = started; t < threads; ++t) part(t);
    for (std::thread& t : running) t.join();
    for (auto& e : errors) {
        if (e) {
            out.first_error = std::move(e);
            break;
        }
    }
    return out;
}

// Text of the engine as a Python string: any byte that is no UTF-8 (an answer
// may quote a line cut in the middle of a character) becomes U+FFFD.
py::str to_str(std::string_view text) {
    PyObject* s =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

}  // namespace

PYBIND11_MODULE(_alembra, m) {
    m.doc() = "Alembra's engine: elements, formulas, amounts, gas laws and sessions.";
    m.attr("version") = std::string(alembra::version());

    py::class_<alembra::element>(m, "Element")
        .def_readonly("name", &alembra::element::name)
        .def_readonly("symbol", &alembra::element::symbol)
        .def_readonly("atomic_number", &alembra::element::atomic_number)
        .def_property_readonly("atomic_weight",
                               [](const alembra::element& e) { return e.atomic_weight.value; })
        .def_property_readonly("atomic_weight_text",
                               [](const alembra::element& e) { return e.atomic_weight.text; })
        .def_property_readonly(
            "electronegativity",
            [](const alembra::element& e) { return value_of(e.electronegativity); })
        .def_property_readonly("boiling_point",
                               [](const alembra::element& e) { return value_of(e.boiling_point); })
        .def_readonly("oxidation_states", &alembra::element::oxidation_states)
        .def("__repr__",
             [](const alembra::element& e) { return "<alembra.Element " + e.symbol + ">"; });

    py::class_<alembra::formula>(m, "Formula")
        .def_readonly("spaced", &alembra::formula::normalized)
        .def_readonly("name", &alembra::formula::name)
        .def_readonly("description", &alembra::formula::description)
        .def_property_readonly("weight", [](const alembra::formula& f) { return f.weight.value; })
        .def_property_readonly("weight_text",
                               [](const alembra::formula& f) { return f.weight.text; })
        .def_readonly("read_length", &alembra::formula::read_length)
        .def_readonly("read_whole", &alembra::formula::read_whole)
        .def_readonly("suggestion", &alembra::formula::suggestion)
        .def_readonly("hill", &alembra::formula::hill)
        .def_readonly("hill_spaced", &alembra::formula::hill_spaced)
        .def_readonly("charge", &alembra::formula::charge)
        .def_readonly("hint", &alembra::formula::hint)
        // Each element's symbol, count (its text: a whole number of any
        // size), mass and share of the weight (NaN when the weight is 0).
        .def("composition_rows",
             [](const alembra::formula& f) {
                 std::vector<std::tuple<std::string, std::string, double, double>> rows;
                 for (const alembra::element_share& e : f.composition) {
                     rows.emplace_back(e.symbol, e.count.text, e.mass.value.value_or(NAN),
                                       e.percent && e.percent->value ? *e.percent->value : NAN);
                 }
                 return rows;
             })
        .def("__repr__", [](const alembra::formula& f) {
            return "<alembra.Formula " + f.normalized + " " + f.weight.text + ">";
        });

    py::class_<alembra::amount>(m, "Amount")
        .def_property_readonly("moles", [](const alembra::amount& a) { return value_of(a.moles); })
        .def_property_readonly("grams", [](const alembra::amount& a) { return value_of(a.grams); })
        .def_property_readonly("liters",
                               [](const alembra::amount& a) { return value_of(a.liters); })
        .def_property_readonly("moles_text",
                               [](const alembra::amount& a) { return text_of(a.moles); })
        .def_property_readonly("grams_text",
                               [](const alembra::amount& a) { return text_of(a.grams); })
        .def_property_readonly("liters_text",
                               [](const alembra::amount& a) { return text_of(a.liters); })
        .def_readonly("formula", &alembra::amount::formula)
        .def_readonly("suggestion", &alembra::amount::suggestion)
        .def_readonly("hint", &alembra::amount::hint)
        .def_readonly("charge", &alembra::amount::charge)
        .def("__repr__",
             [](const alembra::amount& a) { return "<alembra.Amount of " + a.formula + ">"; });

    py::class_<alembra::gas_solution>(m, "Solution")
        .def_property_readonly("key",
                               [](const alembra::gas_solution& s) { return std::string(s.key); })
        .def_property_readonly("label",
                               [](const alembra::gas_solution& s) { return std::string(s.label); })
        .def_property_readonly("value",
                               [](const alembra::gas_solution& s) { return s.value.value; })
        .def_property_readonly("value_text",
                               [](const alembra::gas_solution& s) { return s.value.text; })
        .def_readonly("text", &alembra::gas_solution::text)
        .def("__repr__",
             [](const alembra::gas_solution& s) { return "<alembra.Solution " + s.text + ">"; });

    m.def("find_element", [](std::string_view designator) {
        return value_or_error(alembra::find_element(designator));
    });
    m.def("read_formula", [](std::string_view text, bool usual) {
        return value_or_error(alembra::read_formula(text, options(usual)));
    });
    m.def("convert_amount", [](std::string_view line, bool usual) {
        return value_or_error(alembra::convert_amount(line, options(usual)));
    });

    // The law's quantity keys in the order its dialogue asks for them, or
    // None for a name that is no law.
    m.def("law_keys", [](std::string_view name) -> std::optional<std::vector<std::string>> {
        std::optional<alembra::gas_law> law = alembra::find_gas_law(name);
        if (!law) return std::nullopt;
        std::vector<std::string> keys;
        for (const alembra::gas_quantity& q : alembra::quantities(*law)) keys.emplace_back(q.key);
        return keys;
    });
    m.def("solve",
          [](std::string_view name, const std::vector<std::optional<std::string>>& entries) {
              std::optional<alembra::gas_law> law = alembra::find_gas_law(name);
              if (!law)
                  return py::cast(error_tuple{"not_found", "There is no such gas law.", 0, 0});
              return value_or_error(alembra::solve_gas_law(*law, entries));
          });

    m.def("answer", [](std::string_view line) { return to_str(alembra::answer_line(line).text); });

    // The weights as the bytes of an array of doubles, and the index and
    // error of the first formula without one (or None). Every item must be a
    // str.
    m.def(
        "weights",
        [](const py::iterable& formulas, bool usual, bool strict) -> py::tuple {
            std::vector<std::string> texts;
            if (py::hasattr(formulas, "__len__")) texts.reserve(py::len(formulas));
            for (py::handle item : formulas) {
                if (!PyUnicode_Check(item.ptr())) {
                    throw py::type_error("weights() takes formulas as str; item " +
                                         std::to_string(texts.size()) + " is " +
                                         std::string(py::str(item.get_type().attr("__name__"))));
                }
                Py_ssize_t size = 0;
                const char* data = PyUnicode_AsUTF8AndSize(item.ptr(), &size);
                if (data == nullptr) throw py::error_already_set();
                texts.emplace_back(data, static_cast<std::size_t>(size));
            }
            weighed w;
            {
                py::gil_scoped_release unlocked;
                w = weigh_all(texts, usual, strict);
            }
            py::bytes data(reinterpret_cast<const char*>(w.weights.data()),
                           w.weights.size() * sizeof(double));
            if (!w.first_error) return py::make_tuple(data, py::none());
            return py::make_tuple(data,
                                  py::make_tuple(w.first_error->first, w.first_error->second));
        },
        py::arg("formulas"), py::arg("usual"), py::arg("strict"));

    py::enum_<alembra::awaiting>(m, "Awaiting")
        .value("query", alembra::awaiting::query)
        .value("entry", alembra::awaiting::entry)
        .value("menu_choice", alembra::awaiting::menu_choice)
        .value("nothing", alembra::awaiting::nothing);

    py::class_<alembra::session>(m, "Session")
        .def(py::init<>())
        .def("start", [](alembra::session& s) { return to_str(s.start()); })
        .def("feed",
             [](alembra::session& s, std::string_view line) { return to_str(s.feed(line)); })
        .def("finish", [](alembra::session& s) { return to_str(s.finish_input()); })
        .def("interrupt", [](alembra::session& s) { return to_str(s.interrupt()); })
        .def_property_readonly("state", &alembra::session::state)
        .def_property_readonly("finished", &alembra::session::finished);
}
