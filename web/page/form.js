// The one-melt form: reads its fields into the library's input, and marks the fields that the
// input's problems concern.

// The form's field of each of the library's quantities: the field ids are the library's
// column names without their unit (sio2_wt: sio2, temperature_k: temperature).
const fieldId = (library) => library.replace(/_(wt|k|kbar)$/, '');

// The oxides of the melt record (by their library names), and the field of each quantity the
// library's problems name; both from the library's registry of quantities.
let oxides = [];
let fieldOfQuantity = {};

// A formula with its digits as subscripts: Cr2O3 as Cr₂O₃.
const typeset = (formula) => formula.replace(/\d/g, (d) => String.fromCharCode(0x2080 + Number(d)));

// The composition's field of a content of the library's list, with the worked example's value
// (0 for a content the example does not have): every content the library reads is asked for.
function addContentField(id, name) {
  const field = document.createElement('div');
  field.className = 'field';
  field.innerHTML = `<label for="${id}"></label><input id="${id}" inputmode="decimal"><p class="field-error" id="${id}-error"></p>`;
  field.querySelector('label').textContent = typeset(name);
  field.querySelector('input').value = workedExample[id] ?? '0';
  document.getElementById('content-fields').append(field);
}

export function learnQuantities(names) {
  const contents = names.quantities.filter((q) => q.content);
  oxides = contents.map((q) => [fieldId(q.library), q.library]);
  for (const q of contents) {
    if (!element(fieldId(q.library))) {
      addContentField(fieldId(q.library), q.name);
    }
  }
  fieldOfQuantity = Object.fromEntries(
    names.quantities.map((q) => [q.problem, fieldId(q.library)]),
  );
}

export const workedExample = {
  sio2: '50', tio2: '1.5', al2o3: '15', mno: '0.2', mgo: '8', cao: '11', na2o: '2.5', k2o: '0.5',
  p2o5: '0.2', h2o: '1', feot: '10', fe2o3: '1.62', feo: '8.38', fe3_fet: '0.15',
  temperature: '1473.15', 'temperature-unit': 'K', pressure: '1', 'pressure-unit': 'kbar',
  buffer: 'NNO', offset: '0',
};

// A decimal number as people type it: 50, 50.2, .5, 5e1, and 50,2 with a decimal comma.
const decimal = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;
// 1,000 (a comma and exactly three digits): a thousands separator or a decimal comma? Either
// reading is a number, a thousand times apart, so the page asks rather than guess.
const thousands = /^[+-]?\d+,\d{3}$/;

function parse(text) {
  const t = text.trim().replace(/^([+-]?\d*),(\d*)$/, '$1.$2').replace(/^−/, '-');
  return decimal.test(t) ? Number(t) : NaN;
}

const element = (id) => document.getElementById(id);

export function ironForm() {
  return document.querySelector('input[name="iron-form"]:checked').value;
}

// Shows the fields of the chosen iron form and hides the others.
export function showIronFields() {
  const form = ironForm();
  for (const node of document.querySelectorAll('[data-iron]')) {
    node.hidden = !node.dataset.iron.split(' ').includes(form);
  }
}

export function fillForm(values) {
  for (const [id, value] of Object.entries(values)) {
    element(id).value = value;
  }
  document.querySelector('input[name="iron-form"][value="total"]').checked = true;
  showIronFields();
}

// The form as the library's input, with the fields that cannot be read as numbers. An empty
// oxide is 0; every other field the chosen calculation reads must be given.
export function readForm() {
  const unreadable = [];
  const value = (id, emptyIsZero) => {
    const text = element(id).value;
    if (text.trim() === '' && emptyIsZero) {
      return 0;
    }
    const typed = text.trim();
    if (thousands.test(typed)) {
      const message = `ambiguous: ${typed.replace(',', '')} or ${typed.replace(',', '.')}`;
      unreadable.push({ field: id, message });
      return NaN;
    }
    const x = parse(text);
    if (Number.isNaN(x)) {
      unreadable.push({ field: id, message: text.trim() === '' ? 'enter a number' : 'not a number' });
    }
    return x;
  };
  const melt = {};
  for (const [id, key] of oxides) {
    melt[key] = value(id, true);
  }
  const form = ironForm();
  const iron = { form };
  if (form === 'split') {
    iron.fe2o3_wt = value('fe2o3');
    iron.feo_wt = value('feo');
  } else {
    iron.feot_wt = value('feot');
    if (form === 'ferric_fraction') {
      iron.fe3_fet = value('fe3_fet');
    }
  }
  // Converted to K and kbar by the library's binding, as the batch program converts T_C, P_MPa.
  const conditions = {
    temperature: value('temperature'),
    temperature_unit: element('temperature-unit').value,
    pressure: value('pressure'),
    pressure_unit: element('pressure-unit').value,
  };
  const fugacity =
    form === 'total' ? { buffer: element('buffer').value, offset: value('offset') } : null;
  return { input: { melt, iron, conditions, fugacity }, unreadable };
}

// Marks each field with its first problem; a problem of the input as a whole goes below the form.
export function markProblems(problems) {
  const marked = new Map();
  const general = [];
  for (const { field, message } of problems) {
    if (field && !marked.has(field)) {
      marked.set(field, message);
    } else if (!field) {
      general.push(message);
    }
  }
  for (const input of document.querySelectorAll('#melt-form input[inputmode]')) {
    const message = marked.get(input.id) ?? '';
    const error = element(`${input.id}-error`);
    error.textContent = message;
    input.classList.toggle('invalid', message !== '');
    if (message) {
      input.setAttribute('aria-invalid', 'true');
      input.setAttribute('aria-describedby', error.id);
    } else {
      input.removeAttribute('aria-invalid');
      input.removeAttribute('aria-describedby');
    }
  }
  element('form-error').textContent = general.join('; ');
}

// The library's problems as fields and words.
export function fieldProblems(problems) {
  return problems.map((p) => ({ field: fieldOfQuantity[p.quantity], message: p.message }));
}

// The sum of the oxides, water and iron as typed, for a glance at the analysis.
export function oxideTotal(input) {
  const iron = input.iron.form === 'split' ? input.iron.fe2o3_wt + input.iron.feo_wt : input.iron.feot_wt;
  return Object.values(input.melt).reduce((a, b) => a + b, 0) + iron;
}
