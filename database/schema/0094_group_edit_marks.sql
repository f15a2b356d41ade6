-- The cells and parameters a group edit wrote in this session, so that the editors show
-- them as edited when they are opened again. IDTYPE tells what PARAMID names:
-- 'PARAM_TEMPLATE', 'PARAM_CONFIG', 'ARRAYCELL_TEMPLATE', 'ARRAYCELL_CONFIG',
-- 'TABLECELL_TEMPLATE' or 'TABLECELL_CONFIG'. Written by pck_Param.p_TempParamEdit.
INSERT INTO &schema.KIV_SESSION_TABLES (NAME, COLUMNS) VALUES ('X$TEMPGROUPPARAMEDIT',
  'PARAMID INTEGER NOT NULL, IDTYPE VARCHAR(30) NOT NULL');
