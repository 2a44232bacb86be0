-- Seed database copied to the user's folder on first start.
-- The application's own tables (users, log, doctors, cases, plan items, purchases) are created
-- by the migration step at every open; this file holds the fifteen tables that ship with it.
-- Documents that point to patients, labs, suppliers, items and warehouses are declared with
-- ON DELETE RESTRICT so that deleting a record still in use is refused instead of orphaning rows.

PRAGMA foreign_keys = ON;

CREATE TABLE patients (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT UNIQUE,
  name TEXT DEFAULT '',
  phone TEXT DEFAULT '',
  doctor_id INTEGER,
  gender TEXT DEFAULT '',
  age INTEGER,
  iban TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  created_at TEXT,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE procedures (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  default_price REAL NOT NULL DEFAULT 0,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE invoices (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  inv_no TEXT UNIQUE,
  dt TEXT,
  patient_id INTEGER NOT NULL REFERENCES patients(id) ON DELETE RESTRICT,
  doctor TEXT DEFAULT '',
  doctor_id INTEGER,
  case_id INTEGER,
  subtotal REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  note TEXT DEFAULT '',
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE invoice_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_id INTEGER NOT NULL,
  procedure_name TEXT DEFAULT '',
  qty REAL NOT NULL DEFAULT 1,
  price REAL NOT NULL DEFAULT 0,
  line_total REAL NOT NULL DEFAULT 0,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE receipts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  receipt_no TEXT UNIQUE,
  dt TEXT,
  patient_id INTEGER NOT NULL REFERENCES patients(id) ON DELETE RESTRICT,
  invoice_id INTEGER,
  case_id INTEGER,
  doctor_id INTEGER,
  amount REAL NOT NULL DEFAULT 0,
  method TEXT DEFAULT 'كاش',
  note TEXT DEFAULT '',
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE labs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT UNIQUE,
  name TEXT DEFAULT '',
  phone TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  iban TEXT DEFAULT '',
  created_at TEXT,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE lab_orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  order_no TEXT UNIQUE,
  dt TEXT,
  patient_id INTEGER NOT NULL REFERENCES patients(id) ON DELETE RESTRICT,
  doctor TEXT DEFAULT '',
  doctor_id INTEGER,
  case_id INTEGER,
  visit_id INTEGER,
  lab_id INTEGER NOT NULL REFERENCES labs(id) ON DELETE RESTRICT,
  work_type TEXT DEFAULT '',
  status TEXT DEFAULT 'مرسل',
  sent_dt TEXT,
  received_dt TEXT,
  cost REAL NOT NULL DEFAULT 0,
  bill_to_patient INTEGER NOT NULL DEFAULT 0,
  note TEXT DEFAULT '',
  invoice_id INTEGER,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE lab_payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  voucher_no TEXT UNIQUE,
  dt TEXT,
  lab_id INTEGER NOT NULL REFERENCES labs(id) ON DELETE RESTRICT,
  amount REAL NOT NULL DEFAULT 0,
  method TEXT DEFAULT 'كاش',
  note TEXT DEFAULT '',
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE suppliers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT UNIQUE,
  name TEXT DEFAULT '',
  phone TEXT DEFAULT '',
  iban TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  created_at TEXT,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE warehouses (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT DEFAULT '',
  code TEXT DEFAULT '',
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sku TEXT UNIQUE,
  name TEXT DEFAULT '',
  unit TEXT DEFAULT 'قطعة',
  min_qty REAL NOT NULL DEFAULT 0,
  notes TEXT DEFAULT '',
  last_purchase_cost REAL NOT NULL DEFAULT 0,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE stock_moves (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  dt TEXT,
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id) ON DELETE RESTRICT,
  item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE RESTRICT,
  qty REAL NOT NULL DEFAULT 0,
  ref_type TEXT DEFAULT '',
  ref_no TEXT DEFAULT '',
  note TEXT DEFAULT '',
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE patient_attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  dt TEXT,
  patient_id INTEGER NOT NULL REFERENCES patients(id) ON DELETE RESTRICT,
  case_id INTEGER,
  kind TEXT DEFAULT 'صورة',
  file_name TEXT DEFAULT '',
  stored_path TEXT DEFAULT '',
  note TEXT DEFAULT '',
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE visits (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  visit_no TEXT UNIQUE,
  dt TEXT,
  patient_id INTEGER NOT NULL REFERENCES patients(id) ON DELETE RESTRICT,
  doctor TEXT DEFAULT '',
  doctor_id INTEGER,
  case_id INTEGER,
  invoice_id INTEGER,
  note TEXT DEFAULT '',
  created_at TEXT,
  created_by INTEGER,
  updated_by INTEGER
);

CREATE TABLE visit_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  visit_id INTEGER NOT NULL,
  procedure_name TEXT DEFAULT '',
  qty REAL NOT NULL DEFAULT 1,
  price REAL NOT NULL DEFAULT 0,
  line_total REAL NOT NULL DEFAULT 0,
  created_by INTEGER,
  updated_by INTEGER
);

-- Indexes behind every join and filter of the lists. Those that feed sums carry the summed
-- column too, so balances and totals are read from the index alone. The migration creates the
-- same ones (IF NOT EXISTS) on databases made from older seeds.
CREATE INDEX idx_patients_doctor ON patients(doctor_id);
CREATE INDEX idx_invoices_patient ON invoices(patient_id, total);
CREATE INDEX idx_invoices_case ON invoices(case_id, total);
CREATE INDEX idx_invoices_doctor ON invoices(doctor_id, total);
CREATE INDEX idx_invoices_dt ON invoices(dt);
CREATE INDEX idx_invoice_items_invoice ON invoice_items(invoice_id);
CREATE INDEX idx_receipts_patient ON receipts(patient_id, amount);
CREATE INDEX idx_receipts_invoice ON receipts(invoice_id, amount);
CREATE INDEX idx_receipts_case ON receipts(case_id, amount);
CREATE INDEX idx_receipts_doctor ON receipts(doctor_id, amount);
CREATE INDEX idx_receipts_dt ON receipts(dt);
CREATE INDEX idx_lab_orders_patient ON lab_orders(patient_id);
CREATE INDEX idx_lab_orders_lab ON lab_orders(lab_id, status, cost);
CREATE INDEX idx_lab_orders_case ON lab_orders(case_id);
CREATE INDEX idx_lab_orders_visit ON lab_orders(visit_id);
CREATE INDEX idx_lab_orders_invoice ON lab_orders(invoice_id);
CREATE INDEX idx_lab_orders_doctor ON lab_orders(doctor_id);
CREATE INDEX idx_lab_payments_lab ON lab_payments(lab_id, amount);
CREATE INDEX idx_stock_moves_item ON stock_moves(item_id, qty);
CREATE INDEX idx_stock_moves_warehouse ON stock_moves(warehouse_id);
CREATE INDEX idx_attachments_patient ON patient_attachments(patient_id);
CREATE INDEX idx_attachments_case ON patient_attachments(case_id);
CREATE INDEX idx_visits_patient ON visits(patient_id);
CREATE INDEX idx_visits_case ON visits(case_id);
CREATE INDEX idx_visits_doctor ON visits(doctor_id);
CREATE INDEX idx_visits_invoice ON visits(invoice_id, visit_no);
CREATE INDEX idx_visit_items_visit ON visit_items(visit_id);

INSERT INTO warehouses (name, code) VALUES ('المستودع الرئيسي', 'WH-01');

INSERT INTO procedures (name, default_price) VALUES
  ('كشف وفحص', 100),
  ('تنظيف الأسنان', 250),
  ('حشوة تجميلية', 350),
  ('حشوة عصب', 900),
  ('خلع سن', 200),
  ('خلع جراحي', 600),
  ('تاج زيركون', 1500),
  ('تاج بورسلين', 1000),
  ('زراعة سن', 3500),
  ('تبييض الأسنان', 1200),
  ('أشعة سينية', 80),
  ('تقويم - زيارة متابعة', 300);
